/*
 * Owns a heap copy of its name, which SetName replaces and the destructor frees; a null name stays
 * null.
 */
#include <cstring>
#include <scene/NamedObject.h>

namespace {

char* copyText(const char* text) {
    if (!text)
        return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

} // namespace

CNamedObject::CNamedObject(const char* name) : m_pszName(copyText(name)) {}

CNamedObject::~CNamedObject() {
    delete[] m_pszName;
    m_pszName = nullptr;
}

void CNamedObject::SetName(const char* name) {
    // The copy is made before the old name is freed, so setting the name from the object's own
    // current name still works.
    char* copy = copyText(name);
    delete[] m_pszName;
    m_pszName = copy;
}
