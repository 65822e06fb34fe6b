#pragma once

// An item with an axis-aligned box: the maximum corner first, then the minimum corner.
class CBoundedObject {
public:
    CBoundedObject();
    virtual ~CBoundedObject() = default;

    virtual void RecalcBounds() = 0;
    virtual bool HitTestRay(const float start[3], const float end[3]) = 0;
    // True only for a point strictly inside the box on every axis.
    virtual bool IsPointInside(const float point[3]);
    // True for a point inside the box or on one of its faces, edges or corners.
    bool HoldsPoint(const float point[3]) const;
    virtual bool HitTestBox(const float upper[3], const float lower[3]) = 0;

    float m_vMax[3];
    float m_vMin[3];
};
