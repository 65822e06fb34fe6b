/*
 * Fills a REBSHAPEDATA with the size and in-place data pointer of each known child of a REBSHAPE
 * folder: direct children named in one table, then children of any SHPEXTFL subfolder named in
 * another. Entries without a matching child stay zero.
 */
#include "RifItem.h"

#include <cstring>

namespace treeloom {

namespace {

struct ShapeChild {
    char name[9];
    int index;
};

const ShapeChild kShapeChildren[] = {
    {"SHPHEAD1", REBSHAPE_SHPHEAD1}, {"SHPCENTR", REBSHAPE_SHPCENTR}, {"SHPRAWVT", REBSHAPE_SHPRAWVT},
    {"SHPVNORM", REBSHAPE_SHPVNORM}, {"SHPPNORM", REBSHAPE_SHPPNORM}, {"SHPPOLYS", REBSHAPE_SHPPOLYS},
    {"SHPUVCRD", REBSHAPE_SHPUVCRD}, {"SHPMRGDT", REBSHAPE_SHPMRGDT},
};

const ShapeChild kExtensionChildren[] = {
    {"SHPEXTFN", REBSHAPE_SHPEXTFN}, {"BMPLSTST", REBSHAPE_BMPLSTST}, {"BMNAMEXT", REBSHAPE_BMNAMEXT},
    {"BMNAMVER", REBSHAPE_BMNAMVER}, {"RIFFNAME", REBSHAPE_RIFFNAME}, {"EXTOBJNM", REBSHAPE_EXTOBJNM},
};

bool nameIs(const RIFITEM* item, const char (&name)[9]) {
    return std::memcmp(item->name, name, 8) == 0;
}

template <std::size_t N>
void fillFrom(const RIFITEM* folder, const ShapeChild (&table)[N], REBSHAPEDATA& out) {
    // Each child is tried against each entry, so of two children with one name the later one's
    // data is kept.
    for (const RIFITEM* child = folder->firstChild; child; child = child->next)
        for (const ShapeChild& entry : table)
            if (nameIs(child, entry.name)) {
                out.Items[entry.index].dwSize = child->dataSize;
                out.Items[entry.index].pData = child->data;
            }
}

} // namespace

bool getRebShapeData(const RIFITEM* item, REBSHAPEDATA* out) {
    if (!item || !out)
        return false;
    std::memset(out, 0, sizeof *out);
    // Out is cleared before this check, so a wrong name or a childless folder still leaves it
    // zeroed; with children, true comes back even when none of them matches.
    if (!nameIs(item, "REBSHAPE") || !item->firstChild)
        return false;
    fillFrom(item, kShapeChildren, *out);
    for (const RIFITEM* child = item->firstChild; child; child = child->next)
        if (nameIs(child, "SHPEXTFL") && child->firstChild)
            fillFrom(child, kExtensionChildren, *out);
    return true;
}

} // namespace treeloom
