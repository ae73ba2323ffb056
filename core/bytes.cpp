/*
 * Concatenates several Bytes in order into one, and makes a Text from a Bytes' view.
 */
#include "core/bytes.h"

#include <string>

namespace marvek {

Bytes JoinBytes(std::initializer_list<Bytes> parts) {
    std::string joined;
    // Appending by view keeps any zero bytes, since each part is added by its length.
    for (const Bytes& p : parts) joined += p.view();
    return Bytes(joined);
}

Text BytesToText(const Bytes& bytes) { return Text(bytes.view()); }

}  // namespace marvek
