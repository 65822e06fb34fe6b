#include <cfloat>
#include <scene/BoundedObject.h>

CBoundedObject::CBoundedObject() {
    // FLT_MIN is the smallest positive float, not -FLT_MAX: a fresh box holds no point.
    for (int i = 0; i < 3; ++i) {
        m_vMax[i] = FLT_MIN;
        m_vMin[i] = FLT_MAX;
    }
}

bool CBoundedObject::IsPointInside(const float point[3]) {
    for (int i = 0; i < 3; ++i) {
        // Written so that a NaN coordinate fails.
        if (!(m_vMax[i] > point[i] && m_vMin[i] < point[i]))
            return false;
    }
    return true;
}

bool CBoundedObject::HoldsPoint(const float point[3]) const {
    for (int i = 0; i < 3; ++i) {
        // Written so that a NaN coordinate fails.
        if (!(m_vMin[i] <= point[i] && point[i] <= m_vMax[i]))
            return false;
    }
    return true;
}
