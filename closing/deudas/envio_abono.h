#pragma once
// One debt payment told to the cloud: the invoice found, the payment
// recorded by the cloud's idempotent function (keyed by the payment's id),
// which alone moves the cloud's balance. When its answer is lost or it
// refuses, the cloud is asked whether the payment stands. Free of state: the
// payment's own immediate send and the outbox worker both call it with
// their own client.
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo::closing::deudas {

// No error: the cloud has the payment. The error texts are what the outbox
// decides retry, back-off or quarantine by. Never renews the session nor
// retries by itself.
Resultado<void> enviarAbonoCreditoNube(http::Cliente& cliente, const std::string& base, const std::string& clave,
                                       const std::string& token, const std::string& payload);

}  // namespace tarvo::closing::deudas
