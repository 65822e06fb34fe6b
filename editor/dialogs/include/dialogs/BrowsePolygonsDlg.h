#pragma once

// "Browse Polygons": every polygon of one object in detail (texture, flags, vertices in world
// space, texture animation). It offers no action.

#include <dialogs/BrowseItemsDlg.h>

class CZorObject2;

namespace dialogs {

class CBrowsePolygonsDlg : public CBrowseItemsDlg {
public:
    CBrowsePolygonsDlg(QWidget* parent, CZorObject2* object);
    CZorObject2* m_pObject;

protected:
    void OnInitDialog() override;
};

} // namespace dialogs
