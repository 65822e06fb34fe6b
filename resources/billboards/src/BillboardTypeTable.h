#pragma once

#include <cstdint>

namespace hidebank {

// The billboard type names and the image resources they stand for.
class BillboardTypeTable {
public:
    // The resource id of a type name, compared whole and without regard to ASCII case, the
    // first match in table order; 0 for NULL or an unknown name.
    static std::uint16_t resourceId(const char* typeName);
};

} // namespace hidebank
