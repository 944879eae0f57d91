// encstring: a standard string of fixed-width code units that also describes its encoding.
// The text classes (TextClasses.h) derive from it; every standard string operation works on them,
// and the virtual operations below tell validity, code page, character structure and byte-order mark.
// Objects are values and are destroyed as their own class (the destructor is not virtual).
#pragma once

#include <windows.h>

#include <string>

template <class Unit>
class encstring : public std::basic_string<Unit> {
public:
    using Base = std::basic_string<Unit>;
    using typename Base::size_type;
    using Base::operator=;

    // Count value meaning "up to the terminating zero" in the constructors of the text classes.
    static constexpr DWORD UpToZero = 0xFFFFFFFF;

    // True when the stored units form valid text in the class's encoding.
    virtual bool IsValid() const { return true; }
    // Code-page number of the encoding (Windows numbers; 65501 UCS-4 and 65502 ASCII are our own).
    virtual UINT CodePage() const { return 0; }
    // Trail units that follow the unit at p (or at index i) when it begins a character; else 0.
    virtual unsigned TrailUnits(const Unit* /*p*/) const { return 0; }
    virtual unsigned TrailUnits(size_type /*i*/) const { return 0; }
    // True when the unit at p (or at index i) continues a character begun before it.
    virtual bool IsTrailUnit(const Unit* /*p*/) const { return false; }
    virtual bool IsTrailUnit(size_type /*i*/) const { return false; }
    // The class's byte-order mark, zero-terminated (empty when the class has none), and its length.
    virtual const Unit* Bom() const { return EmptyText; }
    virtual unsigned BomLength() const { return 0; }
    // Characters after a leading byte-order mark; 0 when the text is not valid.
    virtual unsigned CharCount() const
    {
        if (!IsValid())
            return 0;
        return static_cast<unsigned>(this->size() - (HasBom() ? BomLength() : 0));
    }
    // First unit behind a leading byte-order mark; a static empty text when empty or not valid.
    virtual const Unit* Text() const
    {
        if (!IsValid() || this->empty())
            return EmptyText;
        return this->data() + (HasBom() ? BomLength() : 0);
    }

    // True when the text begins with the class's byte-order mark.
    bool HasBom() const
    {
        const unsigned n = BomLength();
        return n != 0 && n <= this->size() && Base::compare(0, n, Bom(), n) == 0;
    }

    // Sets every unit to zero, from the last to the first; the length stays.
    void Wipe()
    {
        volatile Unit* units = this->data();
        for (size_type i = this->size(); i > 0; --i)
            units[i - 1] = 0;
    }

    static constexpr Unit EmptyText[1] = {};

protected:
    encstring() = default;
    encstring(const encstring&) = default;
    encstring(encstring&&) = default;
    encstring& operator=(const encstring&) = default;
    encstring& operator=(encstring&&) = default;
    ~encstring() = default;

    // Replaces the text by the first count units of text; UpToZero: up to its terminating zero.
    // A null text leaves the text empty.
    void AssignUnits(const Unit* text, DWORD count)
    {
        this->clear();
        if (text == nullptr)
            return;
        if (count == UpToZero)
            this->assign(text);
        else
            this->assign(text, count);
    }
};
