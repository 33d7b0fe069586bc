/*
 * Turns a dialog record into the byte image the system reads as an extended dialog template:
 * header, caption, optional font, then the items. AfxBuildDialogTemplate appends the fields in the
 * order the format fixes, since nothing in the image names them. On the way it switches list views
 * and drop-down lists to the kinds the layer serves itself.
 */
#include "platform/win32/DialogTemplate.h"

#include "platform/win32/MapList.h"

#include <cstring>
#include <cwchar>
#include <string_view>

namespace
{
// Appends to a byte image that is later copied into DWORD-aligned storage.
class TemplateWriter
{
public:
    void Word(WORD n) { Raw(&n, sizeof n); }
    void Dword(DWORD n) { Raw(&n, sizeof n); }
    void Short(int n)
    {
        const auto s = static_cast<short>(n);
        Raw(&s, sizeof s);
    }
    // A null text is written like an empty one, as the terminating zero alone; "OK" takes three
    // words, six bytes.
    void Text(LPCTSTR psz)
    {
        const std::wstring_view text = psz != nullptr ? psz : L"";
        for (wchar_t c : text)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    // Pads by the offset from the image's start: 30 bytes become 32, and 32 stay 32.
    void AlignDword()
    {
        while (m_bytes.size() % sizeof(DWORD) != 0)
            m_bytes.push_back(0);
    }
    std::vector<DWORD> Take() const
    {
        std::vector<DWORD> storage((m_bytes.size() + sizeof(DWORD) - 1) / sizeof(DWORD));
        std::memcpy(storage.data(), m_bytes.data(), m_bytes.size());
        return storage;
    }

private:
    void Raw(const void* p, size_t n)
    {
        const auto* pBytes = static_cast<const unsigned char*>(p);
        m_bytes.insert(m_bytes.end(), pBytes, pBytes + n);
    }
    std::vector<unsigned char> m_bytes;
};
} // namespace

std::vector<DWORD> AfxBuildDialogTemplate(const DialogTemplate& dialogTemplate)
{
    TemplateWriter out;
    out.Word(1);      // dlgVer
    out.Word(0xFFFF); // signature of the extended form
    out.Dword(0);     // helpID
    out.Dword(dialogTemplate.dwExStyle);
    out.Dword(dialogTemplate.dwStyle);
    out.Word(static_cast<WORD>(dialogTemplate.items.size()));
    out.Short(dialogTemplate.x);
    out.Short(dialogTemplate.y);
    out.Short(dialogTemplate.cx);
    out.Short(dialogTemplate.cy);
    out.Word(0); // no menu
    out.Word(0); // the system's dialog class
    out.Text(dialogTemplate.pszCaption);
    // The style bits tell the reader to expect font fields here; a mismatch would shift every item
    // that follows.
    if ((dialogTemplate.dwStyle & (DS_SETFONT | DS_SHELLFONT)) != 0)
    {
        out.Word(static_cast<WORD>(dialogTemplate.nPointSize));
        out.Word(static_cast<WORD>(dialogTemplate.nWeight));
        out.Word(0); // not italic, default character set
        out.Text(dialogTemplate.pszFace);
    }
    for (const DialogItemTemplate& item : dialogTemplate.items)
    {
        DWORD dwStyle = item.dwStyle;
        LPCTSTR pszClass = item.pszClass;
        if (std::wcscmp(pszClass, WC_LISTVIEWW) == 0)
            dwStyle |= LVS_OWNERDATA;
        // A drop-down list is a map list; its open list has the scroll bar.
        if (std::wcscmp(pszClass, WC_COMBOBOXW) == 0 &&
            (dwStyle & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST)
        {
            // CBS_DROPDOWNLIST is 3 and CBS_DROPDOWN is 2, so the test above compares both bits:
            // an editable drop-down stays the system's combo box.
            pszClass = CMapList::ClassName();
            dwStyle &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
        }
        out.AlignDword();
        out.Dword(0); // helpID
        out.Dword(0); // extended style
        out.Dword(dwStyle);
        out.Short(item.x);
        out.Short(item.y);
        out.Short(item.cx);
        out.Short(item.cy);
        out.Dword(static_cast<DWORD>(item.nID));
        out.Text(pszClass);
        out.Text(item.pszText);
        out.Word(0); // no creation data
    }
    return out.Take();
}
