#pragma once
#include <string>
#include <string_view>

namespace tarvo {

// The printer's own QR command (GS ( k: model 2, module 8 dots, level M)
// for `texto`'s bytes as they are, centred, then back to the left. Nothing
// at all for a text that is blank, or too long to frame.
std::string buildEscPosQRCode(std::string_view texto);

}  // namespace tarvo
