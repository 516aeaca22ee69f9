/*
 * Checks the block the processor hands a host through getStateInformation and takes back through
 * setStateInformation. The block is an eight-byte header of magic and text length, then one line
 * of XML, then a final zero byte. Small helpers build such blocks from raw bytes or edited XML,
 * read the length and text back, and restore them into fresh processors. The fixture points HOME
 * at a scratch folder for each test, so preset paths resolve there, and puts HOME back afterwards.
 * Tests cover the layout, round trips and the lock list, refusal of malformed or oversized blocks
 * (which must leave the saved state untouched), and saves taken while another thread restores.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "core/HostState.h"
#include "core/ProcessorTestSupport.h"
#include "modulation/SourceTree.h"
#include "presets/PresetService.h"
#include "support/ScratchFolder.h"

namespace
{
// Saves p's current state into a fresh block, through the same call a host makes.
juce::MemoryBlock stateOf(OrvanelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Reads four bytes at offset as a little-endian unsigned value; at offset 4 that is the header's
// length field.
juce::uint32 le32(const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + offset);
}

// Skips the eight header bytes and drops the final zero, so a block of 109 bytes gives 100 bytes
// of text.
juce::String xmlTextOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, static_cast<int>(block.getSize()) - 9);
}

// A block around text bytes, which need not be UTF-8.
juce::MemoryBlock blockFromBytes(std::string_view text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    // MemoryOutputStream writes ints little-endian, so the magic lands as the four bytes the first
    // test checks, followed by the byte count of the text.
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    // The closing zero is not counted in the length, which keeps length equal to block size minus
    // 9.
    out.writeByte(0);
    // Flushes so that the block holds every written byte before it is returned.
    out.flush();
    return block;
}

// Passes the UTF-8 byte count rather than the character count, so the length field matches the
// bytes actually written.
juce::MemoryBlock blockFromXmlText(const juce::String& text)
{
    return blockFromBytes({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

void setDryWet(juce::XmlElement& xml, double value)
{
    // Sets the value attribute of the PARAM child whose id is DryWet; that element must exist.
    xml.getChildByAttribute("id", "DryWet")->setAttribute("value", value);
}

struct HostStateTest : ::testing::Test
{
    // Presets live under Documents: a home of this test's own, inside the program's scratch folder.
    juce::File home { juce::String(testsupport::freshScratchFolder("host-state-home-")) };
    // Read at construction, before SetUp changes HOME, so that TearDown can restore the caller's
    // value.
    juce::String oldHome = juce::SystemStats::getEnvironmentVariable("HOME", {});

    void SetUp() override
    {
        ASSERT_TRUE(home.isDirectory()) << "no scratch folder under " << testsupport::scratchBase();
        // Overwrite flag 1 replaces any current HOME for the rest of the test.
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", oldHome.toRawUTF8(), 1);
        // Removes the scratch home together with every preset a test wrote under it.
        home.deleteRecursively();
    }
};
} // namespace

TEST_F(HostStateTest, BlockHasMagicLengthSingleLineXmlAndFinalZero)
{
    OrvanelAudioProcessor p;
    const auto block = stateOf(p);
    // Needs room for the 8 header bytes, the closing zero and at least one byte of text.
    ASSERT_GT(block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    EXPECT_EQ(bytes[0], 0x56); // "VC2!"
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    // The length counts only the XML text: the whole block minus the 8 header bytes and the final
    // zero.
    EXPECT_EQ(le32(block, 4), block.getSize() - 9);
    EXPECT_EQ(bytes[8], '<');
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf(block);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Orvanel "));
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
    EXPECT_FALSE(text.containsIgnoreCase("DOCTYPE"));
}

TEST_F(HostStateTest, FreshBlockHoldsEveryParameterTheSourcesAndEmptyAttributes)
{
    OrvanelAudioProcessor p;
    // Parses the saved block, header included, through HostState::readXml.
    auto xml = HostState::readXml(stateOf(p).getData(), static_cast<int>(stateOf(p).getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Orvanel");
    EXPECT_TRUE(xml->hasAttribute("presetLastPathProperty"));
    EXPECT_TRUE(xml->hasAttribute("UI_BYPASSED"));
    EXPECT_EQ(xml->getStringAttribute("presetLastPathProperty"), "");
    EXPECT_EQ(xml->getStringAttribute("UI_BYPASSED"), "");

    // Each PARAM child counts as a parameter; any other child tag is collected in order, so the
    // expected list also fixes the order of the eight sources.
    int params = 0;
    juce::StringArray sources;
    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName("PARAM"))
            ++params;
        else
            sources.add(child->getTagName());
    }
    EXPECT_EQ(params, 155);
    EXPECT_EQ(sources, juce::StringArray({ "LFO_1", "LFO_2", "LFO_3", "LFO_4", "LFO_5", "LFO_6", "LFO_7", "LFO_8" }));
    auto* input = xml->getChildByAttribute("id", "InputGain");
    ASSERT_NE(input, nullptr);
    // Exact equality: the value written for InputGain is the plain value the processor reports.
    EXPECT_EQ(input->getDoubleAttribute("value"), plainOf(p, "InputGain"));
}

TEST_F(HostStateTest, RoundTripGivesTheSameBytesAndValues)
{
    OrvanelAudioProcessor a;
    setPlain(a, "InputGain", -12.0f);
    setPlain(a, "DelayChooser", 1.0f);
    setPlain(a, "Feedback", 1.37f);   // inside 0..2, away from both ends
    setPlain(a, "HighPassFreqLFOnum", 3.0f);
    // Edits the LFO_2 source tree directly with no undo manager, so the round trip must also carry
    // state that is not a parameter.
    bridgeOf(a).apvts.state.getChildWithName("LFO_2").setProperty("NumSteps", 16, nullptr);
    // The lock list mixes a parameter ID with a source tree name.
    a.processorObj->presetService->setLockedIds({ "InputGain", "LFO_3" });

    const auto first = stateOf(a);
    OrvanelAudioProcessor b;
    b.setStateInformation(first.getData(), static_cast<int>(first.getSize()));
    const auto second = stateOf(b);

    // Byte equality: restoring and then saving again reproduces the first block exactly.
    EXPECT_EQ(first, second);
    for (auto* id : { "InputGain", "DelayChooser", "Feedback", "HighPassFreqLFOnum" })
        EXPECT_EQ(plainOf(a, id), plainOf(b, id)) << id;
    EXPECT_NEAR(plainOf(b, "Feedback"), 1.37f, 1.0e-6f);
    EXPECT_EQ(int(bridgeOf(b).apvts.state.getChildWithName("LFO_2").getProperty("NumSteps")), 16);
    // A restore leaves a UI refresh pending and nothing in the undo history.
    EXPECT_TRUE(b.processorObj->uiRefreshPending.load());
    EXPECT_FALSE(bridgeOf(b).undoManager.canUndo());
}

TEST_F(HostStateTest, LockListIsWrittenWithoutBlanksAndReadBackExactly)
{
    struct Case
    {
        juce::String attribute;
        juce::StringArray expected;
    };
    // Each attribute text is written into a fresh instance's XML and restored into another
    // instance; names such as PARAM, LFO_9, foo, the root tag and LFO_0 are dropped.
    const Case cases[] = {
        { "InputGain;LFO_3;", { "InputGain", "LFO_3" } },
        { "InputGain;  ;LFO_3;", { "InputGain", "LFO_3" } },            // blank pieces dropped
        { "", {} },
        { "PARAM;LFO_9;foo;Orvanel;DryWet;", { "DryWet" } },            // only parameter IDs and source trees
        { "LFO_1;LFO_8;LFO_0;", { "LFO_1", "LFO_8" } },
    };
    for (const auto& c : cases)
    {
        OrvanelAudioProcessor writer;
        auto xml = HostState::readXml(stateOf(writer).getData(), static_cast<int>(stateOf(writer).getSize()));
        xml->setAttribute("UI_BYPASSED", c.attribute);
        // singleLine matches the layout the processor writes itself.
        const auto block = blockFromXmlText(xml->toString(juce::XmlElement::TextFormat().singleLine()));

        OrvanelAudioProcessor reader;
        reader.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        EXPECT_EQ(reader.processorObj->presetService->getLockedIds(), c.expected) << c.attribute;
    }

    // Writing: blanks never reach the text.
    OrvanelAudioProcessor p;
    // A blank ID handed to the service is left out of the saved attribute, and each kept ID ends
    // with a semicolon.
    p.processorObj->presetService->setLockedIds({ "InputGain", "  ", "LFO_3" });
    auto xml = HostState::readXml(stateOf(p).getData(), static_cast<int>(stateOf(p).getSize()));
    EXPECT_EQ(xml->getStringAttribute("UI_BYPASSED"), "InputGain;LFO_3;");
}

TEST_F(HostStateTest, HostileBlocksAreRefusedAndChangeNothing)
{
    OrvanelAudioProcessor source;
    const auto good = stateOf(source);

    // Copies the good block and applies one byte edit, so each case differs from a valid block in
    // a single place.
    auto withBytes = [&](std::function<void(juce::MemoryBlock&)> edit) {
        juce::MemoryBlock b(good);
        edit(b);
        return b;
    };
    // The last two cases are text that is not XML and a well-formed document carrying a DOCTYPE
    // with an entity, which the processor itself never writes.
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock(good.getData(), 8),                                                    // too short
        withBytes([](juce::MemoryBlock& b) { std::swap(static_cast<char*>(b.getData())[0], static_cast<char*>(b.getData())[3]); }), // magic reordered
        withBytes([](juce::MemoryBlock& b) { static_cast<juce::uint32*>(b.getData())[1] = 0; }),            // length 0
        withBytes([](juce::MemoryBlock& b) { static_cast<juce::int32*>(b.getData())[1] = -5; }),
        blockFromXmlText("this is not xml"),
        blockFromXmlText("<?xml version=\"1.0\"?><!DOCTYPE Orvanel [<!ENTITY a \"InputGain\">]><Orvanel UI_BYPASSED=\"&a;;\"/>"),
    };

    // Each case starts from a processor with a changed gain and a lock list, so even a partial
    // restore would show up in the saved bytes.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        OrvanelAudioProcessor p;
        setPlain(p, "InputGain", 7.0f);
        p.processorObj->presetService->setLockedIds({ "DryWet" });
        const auto before = stateOf(p);
        p.setStateInformation(cases[i].getData(), static_cast<int>(cases[i].getSize()));
        EXPECT_EQ(stateOf(p), before) << "case " << i;
        // No refresh is requested when nothing was taken.
        EXPECT_FALSE(p.processorObj->uiRefreshPending.load()) << "case " << i;
    }
}

TEST_F(HostStateTest, LengthBeyondTheBlockIsCutAtItsEnd)
{
    OrvanelAudioProcessor source;
    setPlain(source, "InputGain", -3.0f);
    auto block = stateOf(source);
    // Writes the length field as the largest positive 32-bit value, far past the block's end; the
    // XML is still found within the bytes present.
    static_cast<juce::uint32*>(block.getData())[1] = 0x7fffffff;

    OrvanelAudioProcessor p;
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(plainOf(p, "InputGain"), -3.0f);
}

TEST_F(HostStateTest, ForeignRootIsRestoredWithoutComplaint)
{
    OrvanelAudioProcessor source;
    auto xml = HostState::readXml(stateOf(source).getData(), static_cast<int>(stateOf(source).getSize()));
    // Renames only the root; the parameters and their values stay as written.
    xml->setTagName("SomethingElse");
    auto* param = xml->getChildByAttribute("id", "DryWet");
    param->setAttribute("value", 0.25);
    const auto block = blockFromXmlText(xml->toString(juce::XmlElement::TextFormat().singleLine()));

    OrvanelAudioProcessor p;
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_FLOAT_EQ(plainOf(p, "DryWet"), 0.25f);
}

TEST_F(HostStateTest, HostileSourceTextsAreRestoredWithoutHarm)
{
    OrvanelAudioProcessor source;
    auto xml = HostState::readXml(stateOf(source).getData(), static_cast<int>(stateOf(source).getSize()));
    auto* lfo = xml->getChildByName("LFO_1");
    // Source 1 gets point lists with x beyond 511, negative x, nan and inf, an exponent list with
    // nan, a step count of 1000 and steps out of range.
    lfo->setAttribute("WTpoints", "0,0.5;100000,1;-5,nan;1e9,inf;511,0.5;");
    lfo->setAttribute("WTexp", "EXP;600,2;nan,nan;");
    lfo->setAttribute("NumSteps", 1000);
    lfo->setAttribute("Steps", "1;-1;nan;1e300;");
    // Switches source 1 on and routes it to DryWet, so the hostile texts are in use while audio
    // runs.
    xml->getChildByAttribute("id", "isOn_lfo-1")->setAttribute("value", 1);
    xml->getChildByAttribute("id", "DryWetLFOnum")->setAttribute("value", 1);
    xml->getChildByAttribute("id", "shape_lfo-1")->setAttribute("value", 2);
    const auto block = blockFromXmlText(xml->toString(juce::XmlElement::TextFormat().singleLine()));

    OrvanelAudioProcessor p;
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    prepare(p, 48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // 100 blocks of 256 samples at 48 kHz is about half a second of audio; only the last block's
    // output is checked.
    for (int b = 0; b < 100; ++b)
    {
        fillSignal(buffer, 2, b * 256);
        p.processBlock(buffer, midi);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)));
    // The modulated DryWet value must stay within its 0 to 1 range.
    const double dryWet = bridgeOf(p).lfoProcessor.getCurrentVal("DryWet");
    EXPECT_GE(dryWet, 0.0);
    EXPECT_LE(dryWet, 1.0);
}

//==============================================================================
namespace
{
// The XML text of a fresh instance's block with edit applied, as a block again.
juce::MemoryBlock editedBlock(const std::function<void(juce::XmlElement&)>& edit)
{
    // Parses a fresh instance's own saved block, so every edit starts from a complete, valid
    // document.
    OrvanelAudioProcessor source;
    const auto block = stateOf(source);
    auto xml = HostState::readXml(block.getData(), static_cast<int>(block.getSize()));
    edit(*xml);
    return blockFromXmlText(xml->toString(juce::XmlElement::TextFormat().singleLine()));
}

// A block whose XML text has raw bytes spliced in place of the marker "@" inside the "UI_BYPASSED" value.
juce::MemoryBlock blockWithBytes(const std::string& bytes)
{
    OrvanelAudioProcessor source;
    // The fresh attribute is empty, so the replace makes it DryWet;@ and leaves that marker as the
    // first @ in the text.
    const auto xmlText = xmlTextOf(stateOf(source)).replace("UI_BYPASSED=\"\"", "UI_BYPASSED=\"DryWet;@\"").toStdString();
    // Cuts out the marker and joins the text on either side around the raw bytes; std::string
    // carries them unchanged to blockFromBytes.
    return blockFromBytes(xmlText.substr(0, xmlText.find('@')) + bytes + xmlText.substr(xmlText.find('@') + 1));
}

// Restores block into a processor whose InputGain is 7 and whose lock list holds "InputGain"; true when
// the block changed nothing at all.
bool changesNothing(const juce::MemoryBlock& block)
{
    OrvanelAudioProcessor p;
    setPlain(p, "InputGain", 7.0f);
    p.processorObj->presetService->setLockedIds({ "InputGain" });
    const auto before = stateOf(p);
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    // True only when the saved bytes are identical and no refresh is pending.
    return stateOf(p) == before && ! p.processorObj->uiRefreshPending.load();
}

std::unique_ptr<juce::XmlElement> restoredXml(OrvanelAudioProcessor& p, const juce::MemoryBlock& block)
{
    // Returns the XML of the next save, which shows what a restore kept rather than what the block
    // held.
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    const auto saved = stateOf(p);
    return HostState::readXml(saved.getData(), static_cast<int>(saved.getSize()));
}
} // namespace

// Each bad sequence is spliced after DryWet; in the lock attribute, so an accepted block would
// show up as a changed lock list.
TEST_F(HostStateTest, HostileInvalidUtf8IsRefusedAndValidUtf8Restores)
{
    // The sequences sit inside an attribute value: as XML the block is fine, only its bytes are not UTF-8.
    for (const std::string bad : { "\x80", "\xe2\x82", "\xc0\xaf", "\xf4\x90\x80\x80", "\xff", "LFO_3;\xf0\x9f\x8e" })
        EXPECT_TRUE(changesNothing(blockWithBytes(bad))) << juce::String::toHexString(bad.data(), (int)bad.size());

    // "DryWet;" then a three-byte character: valid, so the block restores and the lock list is "DryWet".
    OrvanelAudioProcessor p;
    const auto block = blockWithBytes("\xe2\x82\xac");
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(p.processorObj->presetService->getLockedIds(), juce::StringArray("DryWet"));
}

TEST_F(HostStateTest, HostileDeepNestingIsRefusedAtSeventeenLevels)
{
    // The root holds the parameters at level 2; an unknown chain below the first parameter takes the
    // document to the given depth.
    const auto withDepth = [](int depth) {
        // Sets DryWet to 0.25 so that an accepted block is visible.
        return editedBlock([depth](juce::XmlElement& xml) {
            setDryWet(xml, 0.25);
            auto* parent = xml.getChildElement(0);
            // For depth 16 this adds 14 deep elements at levels 3 to 16 below the first child;
            // depth 17 adds one more.
            for (int level = 3; level <= depth; ++level)
                parent = parent->createNewChildElement("deep");
        });
    };

    OrvanelAudioProcessor p;
    const auto accepted = withDepth(16);
    p.setStateInformation(accepted.getData(), static_cast<int>(accepted.getSize()));
    EXPECT_FLOAT_EQ(plainOf(p, "DryWet"), 0.25f);

    EXPECT_TRUE(changesNothing(withDepth(17)));
    // 42 KB nesting 6000 elements: the framework's recursive parser would run out of stack.
    EXPECT_TRUE(changesNothing(blockFromXmlText(juce::String::repeatedString("<a>", 6000) + juce::String::repeatedString("</a>", 6000))));
}

TEST_F(HostStateTest, HostileBlockLargerThanFourMegabytesIsRefused)
{
    EXPECT_TRUE(changesNothing(editedBlock([](juce::XmlElement& xml) {
        setDryWet(xml, 0.25);
        // Four MiB of padding alone pushes the XML text over the limit; DryWet at 0.25 would show
        // if the block were read.
        xml.setAttribute("padding", juce::String::repeatedString("0", 4 * 1024 * 1024));
    })));
}

TEST_F(HostStateTest, HostileUnknownContentIsNotKept)
{
    const auto block = editedBlock([](juce::XmlElement& xml) {
        setDryWet(xml, 0.25);
        // Adds 16000 extra root attributes, none of which the processor writes.
        for (int i = 0; i < 16000; ++i)
            xml.setAttribute("a" + juce::String(i), i);
        xml.createNewChildElement("Unknown")->setAttribute("x", 1);
        auto* extra = xml.createNewChildElement("PARAM");   // a second "DryWet": the first one counts
        extra->setAttribute("id", "DryWet");
        extra->setAttribute("value", 0.75);
        // A PARAM whose id matches no parameter.
        xml.createNewChildElement("PARAM")->setAttribute("id", "NoSuchParameter");
        xml.getChildByAttribute("id", "InputGain")->setAttribute("extra", "x");
        xml.getChildByName("LFO_2")->setAttribute("extra", "x");
        xml.getChildByName("LFO_2")->setAttribute("NumSteps", 12);
        xml.getChildByName("LFO_2")->createNewChildElement("Child");
        // PRESET_VERSION_ID is the only extra root attribute that later saves keep.
        xml.setAttribute("PRESET_VERSION_ID", "1.1");
    });

    OrvanelAudioProcessor p;
    const auto saved = restoredXml(p, block);
    EXPECT_FLOAT_EQ(plainOf(p, "DryWet"), 0.25f);

    // What a fresh instance writes, plus the version: nothing else survives into later saves.
    ASSERT_NE(saved, nullptr);
    // The three kept attributes are presetLastPathProperty, UI_BYPASSED and PRESET_VERSION_ID.
    EXPECT_EQ(saved->getNumAttributes(), 3);
    EXPECT_EQ(saved->getStringAttribute("PRESET_VERSION_ID"), "1.1");
    // 155 parameters and 8 sources, as a fresh instance writes them: the Unknown child and both
    // added PARAM elements are gone.
    EXPECT_EQ(saved->getNumChildElements(), 155 + 8);
    for (auto* child : saved->getChildIterator())
    {
        EXPECT_TRUE(child->hasTagName("PARAM") || child->getTagName().startsWith("LFO_")) << child->getTagName();
        // A PARAM keeps id and value, and a source tree keeps its own six attributes, so each
        // added extra attribute is dropped.
        EXPECT_EQ(child->getNumAttributes(), child->hasTagName("PARAM") ? 2 : 6) << child->getTagName();
        EXPECT_EQ(child->getNumChildElements(), 0) << child->getTagName();
    }
    // The known NumSteps edit on LFO_2 survives even though the extras beside it are dropped.
    EXPECT_EQ(saved->getChildByName("LFO_2")->getIntAttribute("NumSteps"), 12);
}

TEST_F(HostStateTest, HostileExponentsReadAsNonFiniteAndTakeTheRules)
{
    const auto block = editedBlock([](juce::XmlElement& xml) {
        setDryWet(xml, 0.25);
        // Exponents too large for a double make each of these values read as non-finite.
        xml.getChildByAttribute("id", "Feedback")->setAttribute("value", "1e9999999999");
        xml.getChildByAttribute("id", "InputGain")->setAttribute("value", "-1e9999999999");
        auto* lfo = xml.getChildByName("LFO_1");
        lfo->setAttribute("NumSteps", "1e9999999999");
        lfo->setAttribute("StepsSeqMode", "-1e9999999999");
        lfo->setAttribute("Steps", "1e9999999999;1;");
        lfo->setAttribute("WTpoints", "1e9999999999,1e9999999999;511,1;");
    });

    OrvanelAudioProcessor p;
    // Starts from values that are not the defaults, so a fallback to the defaults shows as a
    // change.
    setPlain(p, "Feedback", 1.5f);
    setPlain(p, "InputGain", 7.0f);
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    EXPECT_FLOAT_EQ(plainOf(p, "DryWet"), 0.25f);
    EXPECT_FLOAT_EQ(plainOf(p, "Feedback"), 0.5f);   // the defaults
    EXPECT_FLOAT_EQ(plainOf(p, "InputGain"), 0.0f);
    auto* lfo = bridgeOf(p).lfoProcessor.getLfo("1");
    EXPECT_EQ(lfo->numSteps.load(), 0);               // a step count that reads as 0: never loaded
    EXPECT_FLOAT_EQ(lfo->stepTable[0], 0.5f);         // a step that reads as 0
    EXPECT_FLOAT_EQ(lfo->stepTable[1], 1.0f);
    // After the non-finite first pair, the first drawn point stays at 0, 0.
    EXPECT_FLOAT_EQ(lfo->drawnPoints[0].x, 0.0f);
    EXPECT_FLOAT_EQ(lfo->drawnPoints[0].y, 0.0f);
}

TEST_F(HostStateTest, HostileOverlongSourceTextGivesThatSourceItsDefaults)
{
    const auto block = editedBlock([](juce::XmlElement& xml) {
        setDryWet(xml, 0.25);
        xml.getChildByName("LFO_2")->setAttribute("NumSteps", 12);
        // 7000 pairs of ten characters each make 70000 characters in one attribute.
        xml.getChildByName("LFO_2")->setAttribute("WTpoints", juce::String::repeatedString("123,0.457;", 7000));
        xml.getChildByName("LFO_3")->setAttribute("NumSteps", 16);
    });

    OrvanelAudioProcessor p;
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    EXPECT_FLOAT_EQ(plainOf(p, "DryWet"), 0.25f);
    const auto& state = bridgeOf(p).apvts.state;
    // The whole LFO_2 tree equals a default tree, so its NumSteps of 12 is lost as well, while the
    // edit to LFO_3 is kept.
    EXPECT_TRUE(state.getChildWithName("LFO_2").isEquivalentTo(SourceTree::createDefaultTree("2")));
    EXPECT_EQ(static_cast<int>(state.getChildWithName("LFO_3")["NumSteps"]), 16);
    // The running source 2 uses 8 steps, not the 12 in the block.
    EXPECT_EQ(bridgeOf(p).lfoProcessor.getLfo("2")->numSteps.load(), 8);
}

TEST_F(HostStateTest, HostileRepeatedLockEntriesAreKeptOnce)
{
    const auto block = editedBlock([](juce::XmlElement& xml) {
        // LFO_3 first, then 100000 pairs of InputGain and LFO_3, then DryWet: 200002 entries in
        // all.
        xml.setAttribute("UI_BYPASSED", "LFO_3;" + juce::String::repeatedString("InputGain;LFO_3;", 100000) + "DryWet;");
    });

    OrvanelAudioProcessor p;
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    // Each entry is kept once, in order of first appearance.
    EXPECT_EQ(p.processorObj->presetService->getLockedIds(), juce::StringArray({ "LFO_3", "InputGain", "DryWet" }));
}

// Sanitizer builds run several times slower; the bound still tells a linear reader from one that copies
// the list once per entry (seconds in Release).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double slowBuildFactor = 10.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Sanitizer builds allow ten times the plain time bound.
constexpr double slowBuildFactor = 10.0;
#else
constexpr double slowBuildFactor = 1.0;
#endif
#else
// Without __has_feature there is no sanitizer check, so the plain bound applies.
constexpr double slowBuildFactor = 1.0;
#endif

TEST_F(HostStateTest, HostileManyDistinctLockEntriesRestoreQuickly)
{
    // 56 000 distinct unknown entries of ten bytes each (0.56 MB), with two known ones among them and
    // repeated: the known ones are kept once each, in order of first appearance.
    std::string locks;
    // Each entry is u, six digits, xy and a semicolon, ten bytes in all, so 56000 entries give
    // 560000 bytes plus the four known entries.
    for (int i = 0; i < 56000; ++i)
    {
        char entry[16];
        std::snprintf(entry, sizeof entry, "u%06dxy;", i);
        locks += entry;
        if (i == 20000 || i == 40000)
            locks += "LFO_3;";
        if (i == 30000 || i == 50000)
            locks += "InputGain;";
    }
    ASSERT_GE(locks.size(), 560000u);
    const auto block = editedBlock([&locks](juce::XmlElement& xml) {
        setDryWet(xml, 0.25);
        xml.setAttribute("UI_BYPASSED", juce::String(locks.c_str()));
    });

    OrvanelAudioProcessor p;
    // Times only setStateInformation, using the high-resolution millisecond counter.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_EQ(p.processorObj->presetService->getLockedIds(), juce::StringArray({ "LFO_3", "InputGain" }));
    EXPECT_FLOAT_EQ(plainOf(p, "DryWet"), 0.25f);
    // The bound is 100 ms in plain builds and 1000 ms under a sanitizer.
    EXPECT_LT(elapsedMs, 100.0 * slowBuildFactor);
}

TEST_F(HostStateTest, HostileProcessingInstructionBeforeTextIsRefused)
{
    // Found by fuzzing: the framework's parser skips the instruction, then steps back before it to read
    // the text that follows, and so on forever.
    const auto text = xmlTextOf(editedBlock([](juce::XmlElement& xml) { setDryWet(xml, 0.25); }));
    // replace puts a processing instruction and a stray x before every PARAM tag of a block that
    // otherwise only sets DryWet to 0.25.
    EXPECT_TRUE(changesNothing(blockFromXmlText(text.replace("<PARAM", "<?a?>x<PARAM"))));
}

// Two host threads: one restores two states in turns, the other saves. The two states differ in every
// parameter, in every source's curve and steps, in the lock list and in the current preset: every save is
// one of them whole, exactly as an instance that was only given that state saves it.
TEST_F(HostStateTest, ConcurrencyEverySaveIsOneWholeStateWhileAnotherThreadRestores)
{
    // Resolves under the HOME that SetUp set, so the preset files stay inside the scratch folder.
    const auto user = PresetService::presetDefaultRootDirectory().getChildFile("User");
    ASSERT_TRUE(user.createDirectory());
    const juce::File presets[] = { user.getChildFile("A.brv"), user.getChildFile("B.brv") };

    // State k: every parameter at normalised 0.2 or 0.8, every source's curve and steps of its own.
    const auto makeState = [&](int k) {
        // A throwaway instance builds state k, writes preset k as its XML text, and returns its
        // block.
        OrvanelAudioProcessor maker;
        auto& bridge = bridgeOf(maker);
        for (auto* parameter : maker.getParameters())
            parameter->setValueNotifyingHost(k == 0 ? 0.2f : 0.8f);
        for (int n = 1; n <= 8; ++n)
        {
            auto tree = bridge.apvts.state.getChildWithName(SourceTree::treeType(juce::String(n)));
            const auto level = juce::String(k == 0 ? "0.1" : "0.9");
            // A flat curve from x 0 to 511 at the level, then 64 steps at that same level.
            tree.setProperty(SourceTree::wtPoints, "0," + level + ";511," + level + ";", nullptr);
            tree.setProperty(SourceTree::steps, juce::String::repeatedString(level + ";", 64), nullptr);
        }
        auto& service = *maker.processorObj->presetService;
        service.setLockedIds(k == 0 ? juce::StringArray { "InputGain", "LFO_3" } : juce::StringArray { "Color" });
        // Keeps the text up to and including its last >, the end of the XML.
        EXPECT_TRUE(presets[k].replaceWithText(xmlTextOf(stateOf(maker)).upToLastOccurrenceOf(">", true, false)));
        // Set after the file is written, so only the returned block names preset k; the check on
        // whole relies on this.
        service.setCurrentPresetPath(presets[k].getFullPathName());
        return stateOf(maker);
    };
    const juce::MemoryBlock states[] = { makeState(0), makeState(1) };

    // What an instance given only that state saves.
    juce::String whole[2];
    for (int k = 0; k < 2; ++k)
    {
        // A twin restored once gives the reference text that any save of state k must equal.
        OrvanelAudioProcessor twin;
        twin.setStateInformation(states[k].getData(), static_cast<int>(states[k].getSize()));
        whole[k] = xmlTextOf(stateOf(twin));
        ASSERT_TRUE(whole[k].contains(presets[k].getFileName()));
    }
    ASSERT_NE(whole[0], whole[1]);
    {
        // Makes sure a torn save could be detected: every parameter's value differs between the
        // two states.
        OrvanelAudioProcessor a, b;
        a.setStateInformation(states[0].getData(), static_cast<int>(states[0].getSize()));
        b.setStateInformation(states[1].getData(), static_cast<int>(states[1].getSize()));
        for (int i = 0; i < a.getParameters().size(); ++i)
            ASSERT_NE(a.getParameters()[i]->getValue(), b.getParameters()[i]->getValue()) << "parameter " << i;
    }

    OrvanelAudioProcessor subject;
    subject.setStateInformation(states[0].getData(), static_cast<int>(states[0].getSize()));
    std::atomic<bool> saving { true };
    std::atomic<int> restores { 0 };
    std::thread restorer([&] {
        // Alternates between the two states and counts each restore until the saving loop stops
        // it.
        for (int k = 0; saving.load(); k = 1 - k, restores.fetch_add(1))
            subject.setStateInformation(states[k].getData(), static_cast<int>(states[k].getSize()));
    });

    // At least 2000 saves, and on until the other thread has restored many times (a busy machine may keep it
    // waiting), within a minute.
    constexpr int minimumSaves = 2000;
    int saves = 0, torn = 0, ofA = 0, ofB = 0;
    juce::String firstTorn;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // Runs at least minimumSaves saves, then keeps going while fewer than 100 restores have
    // happened and the minute has not passed.
    for (; saves < minimumSaves || (restores.load() < 100 && juce::Time::getMillisecondCounter() < deadline); ++saves)
    {
        // Each save is compared with both reference texts; one equal to neither counts as torn,
        // and the first such text is kept for the message.
        const auto text = xmlTextOf(stateOf(subject));
        if (text == whole[0])
            ++ofA;
        else if (text == whole[1])
            ++ofB;
        else if (++torn == 1)
            firstTorn = text;
    }
    // The restorer is stopped and joined before the counts are read.
    saving = false;
    restorer.join();

    std::printf("[ saves    ] %d saves (%d of the first state, %d of the second, %d torn) beside %d restores\n", saves, ofA,
                ofB, torn, restores.load());
    EXPECT_EQ(torn, 0) << "of " << saves << " saves (" << ofA << " of the first state, " << ofB
                       << " of the second) beside " << restores.load() << " restores; the first:\n"
                       << firstTorn.substring(0, 2000);
    // Without enough restores the saves never raced a restore, and the zero torn count would prove
    // nothing.
    EXPECT_GE(restores.load(), 100);
}
