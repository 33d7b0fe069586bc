// The editor's icon and version resources as Windows itself reads them from the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Must equal the number the icon group is compiled under, since the lookups go by it.
const WORD IDR_APP_ICON = 128;

// The group directory of an icon resource, as the resource compiler stores it.
#pragma pack(push, 2)
struct GroupIconEntry
{
    BYTE bWidth;
    BYTE bHeight;
    BYTE bColorCount;
    BYTE bReserved;
    WORD wPlanes;
    WORD wBitCount;
    DWORD dwBytesInRes;
    // Number of the RT_ICON resource that holds the image. It ends the entry at 14 bytes; without
    // the two-byte packing the entry would be padded to 16 and those after the first misread.
    WORD nId;
};
struct GroupIconDir
{
    WORD idReserved;
    WORD idType;
    WORD idCount;
    // Declared with one element, but idCount entries lie here one after the other. Packing puts
    // the first at offset 6, right behind the three WORDs.
    GroupIconEntry idEntries[1];
};
#pragma pack(pop)

// Looks in the running program itself, as the null module says. The result points into the loaded
// module and is not to be freed; when nothing is found it is null and *pnSize is left as it was.
const void* Resource(LPCWSTR pszName, LPCWSTR pszType, DWORD* pnSize)
{
    HRSRC hInfo = FindResourceW(nullptr, pszName, pszType);
    if (hInfo == nullptr)
        return nullptr;
    *pnSize = SizeofResource(nullptr, hInfo);
    return LockResource(LoadResource(nullptr, hInfo));
}

TEST(EditorIconTest, HoldsNineImagesOfThreeSizesAndThreeDepths)
{
    DWORD nSize = 0;
    // The type is given by number because RT_GROUP_ICON is a narrow pointer unless UNICODE is
    // defined, and FindResourceW takes a wide one.
    const auto* pDir = static_cast<const GroupIconDir*>(
        Resource(MAKEINTRESOURCEW(IDR_APP_ICON), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, &nSize));
    ASSERT_NE(pDir, nullptr);
    // Type 1 is an icon, 2 would be a cursor.
    ASSERT_EQ(pDir->idType, 1);
    ASSERT_EQ(pDir->idCount, 9);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < pDir->idCount; ++i)
    {
        const GroupIconEntry& entry = pDir->idEntries[i];
        DWORD nImageSize = 0;
        const auto* pHeader = static_cast<const BITMAPINFOHEADER*>(
            Resource(MAKEINTRESOURCEW(entry.nId), MAKEINTRESOURCEW(3) /* RT_ICON */, &nImageSize));
        ASSERT_NE(pHeader, nullptr) << "image " << entry.nId;
        EXPECT_EQ(nImageSize, entry.dwBytesInRes);
        EXPECT_EQ(pHeader->biWidth, entry.bWidth);
        EXPECT_EQ(pHeader->biHeight, 2 * entry.bHeight); // the colour image and its mask
        EXPECT_EQ(pHeader->biBitCount, entry.wBitCount);
        seen.insert({entry.bWidth, entry.wBitCount});
    }
    const std::set<std::pair<int, int>> expected = {{48, 4},  {48, 8}, {48, 24}, {32, 4}, {32, 8},
                                                    {32, 24}, {16, 4}, {16, 8},  {16, 24}};
    // Nine entries against nine different pairs: an image held twice would leave another pair
    // missing.
    EXPECT_EQ(seen, expected);
}

TEST(EditorIconTest, LoadsInEachSize)
{
    for (int nSize : {16, 32, 48})
    {
        // LoadImageW scales the nearest image when no size fits, so this shows that the icon loads
        // and draws at each size; the test of the group directory shows which sizes are stored.
        HICON hIcon =
            static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_APP_ICON),
                                          IMAGE_ICON, nSize, nSize, LR_DEFAULTCOLOR));
        ASSERT_NE(hIcon, nullptr) << nSize;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(hIcon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, nSize);
        EXPECT_EQ(bitmap.bmHeight, nSize);
        // GetIconInfo makes new bitmaps for the caller, so both are deleted here apart from the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(hIcon);
    }
}

// Gives each test its own copy of the program's version block, read from the file on disk. A fatal
// failure in SetUp keeps the test body from running, so Query always has a filled block to work
// on.
class VersionResourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t szPath[MAX_PATH];
        ASSERT_GT(GetModuleFileNameW(nullptr, szPath, MAX_PATH), 0u);
        DWORD nHandle = 0;
        DWORD nSize = GetFileVersionInfoSizeW(szPath, &nHandle);
        ASSERT_GT(nSize, 0u);
        m_data.resize(nSize);
        ASSERT_TRUE(GetFileVersionInfoW(szPath, 0, nSize, m_data.data()));
    }

    // Returns a pointer into m_data, good only as long as the fixture, or null when the block has
    // no such entry. The length counts characters for strings and bytes for the other values.
    const void* Query(const wchar_t* pszBlock, UINT* pnLength)
    {
        void* pValue = nullptr;
        if (!VerQueryValueW(m_data.data(), pszBlock, &pValue, pnLength))
            return nullptr;
        return pValue;
    }

    std::vector<BYTE> m_data;
};

TEST_F(VersionResourceTest, FixedPartIsVersionOneZeroZeroOneOfAnApplication)
{
    UINT nLength = 0;
    const auto* pInfo = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\", &nLength));
    ASSERT_NE(pInfo, nullptr);
    ASSERT_GE(nLength, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(pInfo->dwSignature, 0xFEEF04BDu);
    // Each DWORD holds two parts of the version, the higher one in the upper word: 0x00010000 is
    // 1.0 and 0x00000001 is 0.1, together 1.0.0.1.
    EXPECT_EQ(pInfo->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(pInfo->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(pInfo->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(pInfo->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(pInfo->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(pInfo->dwFileFlags, 0u);
}

TEST_F(VersionResourceTest, TranslationIsUsEnglishInCodePage1252)
{
    UINT nLength = 0;
    const auto* pTranslation =
        static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", &nLength));
    ASSERT_NE(pTranslation, nullptr);
    // Room for exactly one pair of language and code page, so a second translation would fail
    // here.
    ASSERT_EQ(nLength, 2 * sizeof(WORD));
    EXPECT_EQ(pTranslation[0], 0x0409);
    EXPECT_EQ(pTranslation[1], 1252);
}

TEST_F(VersionResourceTest, StringsNameTheEditor)
{
    const std::pair<const wchar_t*, const wchar_t*> CASES[] = {
        {L"InternalName", L"Quillmere.exe"}, {L"OriginalFilename", L"Quillmere.exe"},
        {L"FileVersion", L"1.0.0.1"},        {L"ProductVersion", L"1.0.0.1"},
        {L"ProductName", L"Quillmere"},      {L"CompanyName", nullptr},
        {L"FileDescription", nullptr},       {L"LegalCopyright", nullptr}};
    for (const auto& [pszName, pszExpected] : CASES)
    {
        // The table's name is the translation pair in hex: 0409 is the language and 04E4 is 1252.
        // If the translation changes, this path must change with it.
        std::wstring block = std::wstring(L"\\StringFileInfo\\040904E4\\") + pszName;
        UINT nLength = 0;
        const auto* pszValue = static_cast<const wchar_t*>(Query(block.c_str(), &nLength));
        ASSERT_NE(pszValue, nullptr) << testing::PrintToString(std::wstring(pszName));
        // Where no text is expected, it is enough that there is some: the length includes the
        // closing zero, so more than 1 means at least one character.
        if (pszExpected != nullptr)
            EXPECT_EQ(std::wstring(pszValue), pszExpected);
        else
            EXPECT_GT(nLength, 1u) << testing::PrintToString(std::wstring(pszName));
    }
}

} // namespace
