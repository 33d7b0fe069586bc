/*
 * Checks the in-memory side of the INI code: the case-folding comparison that orders and finds
 * names, the trimming of characters at both ends, and the document's sections and entries. The
 * document tests add names through GetOrAddSection and GetOrAddEntry, then look them up in other
 * spellings, so trimming and folding are exercised on both paths. They compare returned pointers
 * as well as text, because adding a name a second time has to hand back the object already there.
 */
#include "ini/IniDocument.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;

namespace
{
std::vector<std::string> SectionNames(const IniDocument& document)
{
    std::vector<std::string> names;
    for (const auto& [name, pSection] : document.Sections())
        names.push_back(pSection->GetName());
    return names;
}

std::vector<std::string> EntryNames(const IniSection& section)
{
    std::vector<std::string> names;
    for (const auto& [key, pEntry] : section.Entries())
        names.push_back(pEntry->GetName());
    return names;
}
} // namespace

// Equal stretches are compared several bytes at a time; wherever a difference, a case change or a
// zero byte falls, the result must be that of folding byte by byte.
TEST(NoCaseLess, AgreesWithFoldingByteByByte)
{
    // A position past the end counts as 0, so the end of a string and a zero byte inside it are
    // the same thing: for "a" and "a\0b" both sides give 0 at index 1 and the result is 0.
    auto reference = [](std::string_view a, std::string_view b)
    {
        for (std::size_t i = 0;; ++i)
        {
            const int ca = i < a.size() ? NoCaseLess::Fold(static_cast<unsigned char>(a[i])) : 0;
            const int cb = i < b.size() ? NoCaseLess::Fold(static_cast<unsigned char>(b[i])) : 0;
            if (ca != cb)
                return ca < cb ? -1 : 1;
            if (ca == 0)
                return 0;
        }
    };
    // Seven of the eleven bytes fold to 'a', so equal stretches are common even between random
    // picks. The s suffix keeps the zero byte and what follows it.
    const std::string bytes = "aaaaaAAb_\0\x80"s;
    std::mt19937 random(4);
    std::uniform_int_distribution<std::size_t> pickByte(0, bytes.size() - 1);
    std::uniform_int_distribution<std::size_t> pickLength(0, 24);
    for (int nCase = 0; nCase < 50000; ++nCase)
    {
        std::string a(pickLength(random), '\0');
        for (char& c : a)
            c = bytes[pickByte(random)];
        // Mostly a near copy, so that long equal stretches come up.
        std::string b = a.substr(0, pickLength(random));
        // Even cases overwrite one byte of the prefix, odd ones leave b a plain prefix of a. An
        // empty b is passed over because the remainder by its size would divide by zero.
        if (!b.empty() && nCase % 2 == 0)
            b[pickLength(random) % b.size()] = bytes[pickByte(random)];
        const int nCompare = NoCaseLess::Compare(a, b);
        // Only the sign of Compare counts, so it is brought to -1, 0 or 1: 7 becomes 1 - 0 = 1 and
        // -3 becomes 0 - 1 = -1.
        ASSERT_EQ((nCompare > 0) - (nCompare < 0), reference(a, b)) << a << " / " << b;
    }
}

TEST(NoCaseLess, OrdersByFoldedUnsignedBytes)
{
    struct Case
    {
        std::string a;
        std::string b;
        int nOrder; // -1: a first, 0: equal, 1: b first
    };
    // The rows with '_' fix the direction of folding: '_' is 0x5F, below 'a' (0x61) but above 'Z'
    // (0x5A), so folding to upper case would turn the order of "_x" and "alpha" round.
    const Case cases[] = {
        {"list", "LIST", 0},
        {"List", "list", 0},
        {"_x", "alpha", -1}, // '_' sorts before every letter once they are folded
        {"alpha", "Beta", -1},
        {"Z", "_", 1},
        {"1", "10", -1}, // a prefix comes first
        {"10", "9", -1}, // text order, not numbers
        {"9", "Count", -1},
        {"10_name", "1_name", -1},
        {"\xC4", "\xE4", -1}, // non-ASCII letters are not folded
        {"\x80", "a", 1},     // bytes compare unsigned
        {"a", "a\0b"s, 0},    // a zero byte ends a string
        {"a\0x"s, "a\0y"s, 0},
        {"", "", 0},
        {"", "a", -1},
        {"[", "_", -1},
        // past the first eight bytes
        {"123456789_name", "123456789_NAME", 0},
        {"abcdefghij", "abcdefghiK", -1},
        {"abcdefgh\0x"s, "abcdefgh\0y"s, 0},
        {"abcdefg\0zzzzzz"s, "abcdefg", 0},
        {"0123456789abcdef0", "0123456789abcdef1", -1},
        {"abcdefgh\x80", "abcdefghA", 1},
    };
    const NoCaseLess less;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("'" + c.a + "' vs '" + c.b + "'");
        // Both directions are asked, since a map takes two keys for the same one only when neither
        // is less than the other.
        EXPECT_EQ(less(c.a, c.b), c.nOrder < 0);
        EXPECT_EQ(less(c.b, c.a), c.nOrder > 0);
        EXPECT_EQ((NoCaseLess::Compare(c.a, c.b) > 0) - (NoCaseLess::Compare(c.a, c.b) < 0),
                  c.nOrder);
        EXPECT_EQ((NoCaseLess::Compare(c.b, c.a) > 0) - (NoCaseLess::Compare(c.b, c.a) < 0),
                  -c.nOrder);
    }
}

TEST(TrimChars, RemovesSetCharactersAtBothEnds)
{
    struct Case
    {
        std::string text;
        std::string set;
        std::string expected;
    };
    // The set alone decides what goes: CR and LF stay when it holds just blank and tab, an empty
    // set removes nothing, and text made up wholly of set characters becomes empty.
    const Case cases[] = {
        {" \ta b\t ", " \t", "a b"},       {" \t \t", " \t", ""},           {"", " \t", ""},
        {"\r\nx\r\n", " \t", "\r\nx\r\n"}, {"\r\n x \r\n", " \t\r\n", "x"}, {"abc", "", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimChars(c.text, c.set), c.expected) << "'" << c.text << "'";
}

TEST(IniDocument, SectionLookupIgnoresCaseAndBlanksButNotOtherBytes)
{
    IniDocument document;
    IniSection* pList = document.GetOrAddSection("List");
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetDocument(), &document);
    for (const char* name : {"list", "LIST", " List\t", "List"})
        EXPECT_EQ(document.FindSection(name), pList) << name;
    EXPECT_EQ(document.FindSection("List\r"), nullptr);
    EXPECT_EQ(document.FindSection("Lis"), nullptr);

    EXPECT_EQ(document.GetOrAddSection("\tLIST "), pList);
    EXPECT_EQ(pList->GetName(), "List");
    EXPECT_EQ(document.SectionCount(), 1u);
}

TEST(IniDocument, EmptyAndBlankNamesAreOneSection)
{
    IniDocument document;
    IniSection* pEmpty = document.GetOrAddSection("");
    EXPECT_EQ(document.GetOrAddSection("  "), pEmpty);
    EXPECT_EQ(document.FindSection("\t"), pEmpty);
    EXPECT_EQ(pEmpty->GetName(), "");
}

TEST(IniDocument, IteratesInNoCaseLessOrderNotInsertionOrder)
{
    IniDocument document;
    for (const char* name : {"Beta", "alpha", "_x"})
        document.GetOrAddSection(name);
    EXPECT_EQ(SectionNames(document), (std::vector<std::string>{"_x", "alpha", "Beta"}));

    IniSection* pSection = document.GetOrAddSection("alpha");
    for (const char* key : {"Count", "9", "10", "1", "1_name", "10_name"})
        pSection->GetOrAddEntry(key);
    // "10" comes before "10_name" as its prefix, and "10_name" before "1_name" because '0' (0x30)
    // is below '_' (0x5F) at the second byte.
    EXPECT_EQ(EntryNames(*pSection),
              (std::vector<std::string>{"1", "10", "10_name", "1_name", "9", "Count"}));
}

TEST(IniDocument, GetOrAddEntryKeepsFirstSpellingAndValue)
{
    IniDocument document;
    IniSection* pSection = document.GetOrAddSection("S");
    IniEntry* pEntry = pSection->GetOrAddEntry(" Count\t");
    EXPECT_EQ(pEntry->GetName(), "Count");
    EXPECT_EQ(pEntry->GetValue(), "");
    EXPECT_EQ(pEntry->GetSection(), pSection);
    pEntry->SetValue(" a b ");

    EXPECT_EQ(pSection->GetOrAddEntry("COUNT"), pEntry);
    EXPECT_EQ(pSection->FindEntry("count "), pEntry);
    EXPECT_EQ(pSection->FindEntry("Count\r"), nullptr);
    EXPECT_EQ(pEntry->GetName(), "Count");
    EXPECT_EQ(pEntry->GetValue(), " a b ");
    EXPECT_EQ(pSection->EntryCount(), 1u);
}

TEST(IniDocument, PointersStayValidWhileTheMapsGrow)
{
    IniDocument document;
    IniSection* pSection = document.GetOrAddSection("S");
    IniEntry* pFirst = pSection->GetOrAddEntry("k0");
    // pFirst is fetched before 999 more entries and 50 more sections go in and is used after them,
    // so growth must not move an entry already handed out.
    for (int i = 1; i < 1000; ++i)
        pSection->GetOrAddEntry("k" + std::to_string(i))->SetValue(std::to_string(i));
    for (int i = 0; i < 50; ++i)
        document.GetOrAddSection("s" + std::to_string(i));
    EXPECT_EQ(pSection->FindEntry("K0"), pFirst);
    EXPECT_EQ(pFirst->GetName(), "k0");
    EXPECT_EQ(pSection->FindEntry("k999")->GetValue(), "999");
}

TEST(IniDocument, ClearForgetsEverySection)
{
    IniDocument document;
    document.GetOrAddSection("List")->GetOrAddEntry("Count")->SetValue("1");
    document.GetOrAddSection("Edges");
    document.Clear();
    EXPECT_EQ(document.FindSection("List"), nullptr);
    EXPECT_EQ(document.FindSection("Edges"), nullptr);
    EXPECT_EQ(document.SectionCount(), 0u);
}

// A read section, late entries and all, emptied; the rest of the document and its text stay.
TEST(IniDocument, ClearEntriesEmptiesOneSectionOnly)
{
    IniDocument document;
    document.Read("[List]\nb=2\na=1\n[Edges]\n0=x\n");
    IniSection* pList = document.FindSection("List");
    pList->GetOrAddEntry("0_name")->SetValue("late");
    document.ClearEntries(pList);
    EXPECT_EQ(document.FindSection("List"), pList);
    EXPECT_EQ(pList->EntryCount(), 0u);
    EXPECT_EQ(pList->FindEntry("a"), nullptr);
    // The emptied section still takes entries through the old pointer. Write then puts Edges
    // before List and ends lines with CR LF, though the text read had bare line feeds.
    pList->GetOrAddEntry("c")->SetValue("3");
    EXPECT_EQ(document.Write(), "[Edges]\r\n0=x\r\n[List]\r\nc=3\r\n");
}
