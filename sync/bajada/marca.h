#pragma once
// The watermark of incremental pulls: the start time of the last pull that
// reached its end, kept in UTC, read back two minutes earlier so that rows
// changed while that pull ran are asked for again.
#include <chrono>
#include <string>
#include <string_view>

namespace tarvo::sync::bajada {

// The stored `ultima_sync_down` (RFC 3339 with an offset or Z, or SQLite's
// "YYYY-MM-DD HH:MM:SS" read as UTC) minus 2 minutes, in UTC with Z,
// escaped for a query. Empty (a full pull) when nothing is stored or the
// stamp cannot be read; the latter is logged.
std::string formatearUltimaSync(std::string_view guardada);

// "2026-03-05T14:07:09Z": the form `ultima_sync_down` is stored in.
std::string marcaUTC(std::chrono::system_clock::time_point t);

}  // namespace tarvo::sync::bajada
