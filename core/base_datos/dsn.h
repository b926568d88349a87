#pragma once
#include <string>
#include <string_view>

namespace tarvo::bd {

// The connection text for a database path: an in-memory form, a "file:" text
// given as is, or an absolute path written as a file URL; each followed by
// the connection's pragmas as query parameters. SQLite's C API ignores those
// parameters, so every pooled connection also runs the pragmas itself.
std::string buildSQLiteDSN(std::string_view ruta);

}  // namespace tarvo::bd
