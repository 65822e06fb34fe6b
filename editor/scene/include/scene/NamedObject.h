#pragma once

// Base of every named scene item: an owned copy of the name, NULL when the item has none.
class CNamedObject {
public:
    CNamedObject() = default;
    explicit CNamedObject(const char* name);
    virtual ~CNamedObject();
    CNamedObject(const CNamedObject&) = delete;
    CNamedObject& operator=(const CNamedObject&) = delete;

    // The stored name or NULL; the caller does not own it.
    const char* GetName() const { return m_pszName; }
    // Replaces the name with a copy of `name` (NULL clears it).
    void SetName(const char* name);

protected:
    char* m_pszName = nullptr;
};
