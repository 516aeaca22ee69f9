/*
 * Tests XmlGuard's two checks through parameterized gtest suites: each TextCase holds a name, an
 * input text and whether the check should accept it, and every test only compares the check's
 * result with that flag. The helpers nested and withDifferentNames build large inputs that sit
 * exactly at a depth or name-count limit and one step past it. Each case's name becomes its test's
 * name through the generator lambda.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/XmlGuard.h"

namespace
{
struct TextCase
{
    const char* name;
    std::string text;
    bool accepted;
};

// Lets gtest print a failing parameter by its name instead of dumping its whole text, which can
// run to millions of bytes here.
void PrintTo (const TextCase& c, std::ostream* os) { *os << c.name; }

// An element chain depth levels deep: <a><a>...</a></a>.
std::string nested (int depth, const std::string& inner = {})
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    // The inner text sits at the innermost level, so its elements count one level deeper than
    // depth; nested(2, "<b/>") gives <a><a><b/></a></a>.
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// An element "a" with attributes "n1".."n<count - 1>": count different names in all.
std::string withDifferentNames (int count)
{
    std::string text = "<a";
    // The loop starts at 1 because the element name a is itself one of the count names, so
    // withDifferentNames(3) gives <a n1="" n2=""/> with three names.
    for (int i = 1; i < count; ++i)
        text += " n" + std::to_string (i) + "=\"\"";
    return text + "/>";
}

// Both fixtures hold no state; each only gives its suite a TextCase parameter.
class XmlGuardUtf8 : public ::testing::TestWithParam<TextCase> {};
class XmlGuardHostileDocuments : public ::testing::TestWithParam<TextCase> {};
} // namespace

TEST_P (XmlGuardUtf8, AcceptsOnlyWellFormedSequences)
{
    EXPECT_EQ (XmlGuard::isValidUtf8 (GetParam().text), GetParam().accepted);
}

// gtest requires these generated names to be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Cases, XmlGuardUtf8, ::testing::Values (
    TextCase { "Ascii", "Orvanel 1.1", true },
    TextCase { "TwoThreeAndFourBytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", true },
    TextCase { "HighestCodePoint", "\xf4\x8f\xbf\xbf", true },
    TextCase { "EncodedSurrogate", "\xed\xa0\x80", true },
    TextCase { "LoneContinuation", "a\x80", false },
    TextCase { "TruncatedAtTheEnd", "a\xe2\x82", false },
    TextCase { "TruncatedBeforeAQuote", "\xe2\x82\"", false },
    TextCase { "OverlongSlash", "\xc0\xaf", false },
    TextCase { "OverlongThreeBytes", "\xe0\x80\xaf", false },
    TextCase { "OverlongFourBytes", "\xf0\x80\x80\xaf", false },
    TextCase { "AboveTheLastCodePoint", "\xf4\x90\x80\x80", false },
    TextCase { "InvalidLeadByte", "\xff", false }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_P (XmlGuardHostileDocuments, RefusesWhatIsNotAPlainShallowDocument)
{
    EXPECT_EQ (XmlGuard::isPlainDocument (GetParam().text), GetParam().accepted);
}

// Sixteen nested elements pass and seventeen fail. At depth fifteen, self-closing tags add no
// level, so three <b/> still pass. In the quoted-markup case, b sits at level sixteen and c at
// seventeen, so it fails. It would pass if the quoted "/>" were taken to close b.
INSTANTIATE_TEST_SUITE_P (Cases, XmlGuardHostileDocuments, ::testing::Values (
    TextCase { "OwnForm", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Orvanel PRESET_VERSION_ID=\"1.1\">\r\n"
                          "  <PARAM id=\"InputGain\" value=\"0.0\"/>\r\n  <LFO_1 WTpoints=\"0,0.5;\"\r\n"
                          "         Steps=\"0;\"/>\r\n</Orvanel>\r\n", true },
    TextCase { "CommentsCdataReferencesAndTrailingText",
               "<?pi ?><!-- c --><a x='&amp;&#60;&#x10FFFF;'><![CDATA[<b><b><b>]]>t&lt;<!-- <b> --></a>rest", true },
    // The framework's parser skips such an instruction, then steps back before it to read the text: forever.
    TextCase { "ProcessingInstructionInsideTheRoot", "<a><?pi?>text</a>", false },
    TextCase { "DepthSixteen", nested (16), true },
    TextCase { "DepthSeventeen", nested (17), false },
    TextCase { "SixThousandLevels", nested (6000), false },
    TextCase { "SelfClosingDoesNotNest", nested (15, "<b/><b/><b x=\"1\" />"), true },
    TextCase { "QuotedMarkupDoesNotClose", nested (15, "<b x=\"/>\"><c/></b>"), false },
    TextCase { "Doctype", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false },
    TextCase { "UnknownEntity", "<a>&e;</a>", false },
    TextCase { "ReferenceTooLarge", "<a x=\"&#1114112;\"/>", false },
    TextCase { "ReferenceOfManyDigits", "<a>&#00000000065;</a>", false },
    TextCase { "ReferenceToZero", "<a>&#0;</a>", false },
    TextCase { "CommentInsideATag", "<a <!-- > --> >" + nested (16) + "</a>", false },
    TextCase { "StrayQuoteInsideATag", "<a \" x=\">" + nested (16) + "</a>", false },
    TextCase { "NameAfterABlankGap", "< a/>", false },
    TextCase { "UnterminatedComment", "<a><!-- </a>", false },
    TextCase { "Unclosed", "<a><b></b>", false },
    TextCase { "TextBeforeTheRoot", "x<a/>", false },
    TextCase { "LongName", "<" + std::string (257, 'a') + "/>", false },
    // The framework's pool of names takes seconds for a few hundred thousand different ones.
    TextCase { "DifferentNamesAtTheLimit", withDifferentNames (32768), true },
    TextCase { "DifferentNamesOverTheLimit", withDifferentNames (32769), false },
    TextCase { "RepeatedNamesCountOnce", "<a>" + [] {
                   // The element b with attribute x is repeated 100000 times, yet only the names
                   // a, b and x appear. This case shows that the name limit counts different
                   // names, not how often they occur.
                   std::string v;
                   for (int i = 0; i < 100000; ++i)
                       v += "<b x=\"1\"/>";
                   return v;
               }() + "</a>", true },
    TextCase { "LargerThanFourMegabytes", "<a x=\"" + std::string (XmlGuard::maxDocumentBytes, '0') + "\"/>", false },
    // Each reference makes the framework's parser copy the value read so far.
    TextCase { "ManyReferencesInALongValue", "<a x=\"" + [] {
                   // Each chunk is 40 digits and one &amp; reference, 45 bytes in all, so 20000
                   // chunks make a value of 900000 bytes holding 20000 references.
                   std::string v;
                   for (int i = 0; i < 20000; ++i)
                       v += "0123456789012345678901234567890123456789&amp;";
                   return v;
               }() + "\"/>", false }),
    [] (const auto& p) { return std::string (p.param.name); });
