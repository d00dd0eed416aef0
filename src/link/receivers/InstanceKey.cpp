/*
 * Scans a device path for its fifth piece between '&' signs, skipping empty pieces; "a&&b&c&d&e&f"
 * gives "e".
 */
#include "link/receivers/InstanceKey.h"

namespace velqor {

namespace {

constexpr int kKeyPiece = 5;
constexpr std::size_t kMaxKeyLength = 259;

} // namespace

std::string GetInstanceKey(std::string path) {
    int piece = 0;
    std::size_t pos = 0;
    while (pos < path.size()) {
        const std::size_t start = path.find_first_not_of('&', pos);
        if (start == std::string::npos) {
            break;
        }
        // The last piece has no '&' behind it and runs to the end of the path. A fifth piece
        // longer than 259 characters is cut.
        std::size_t end = path.find('&', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (++piece == kKeyPiece) {
            return path.substr(start, std::min(end - start, kMaxKeyLength));
        }
        pos = end;
    }
    return {};
}

} // namespace velqor
