// What a host's state restore costs for a block near the 4 MB document limit, for each kind of content a
// hostile project file could fill it with. Every shape should restore in well under a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "core/HostState.h"
#include "core/PluginProcessor.h"
#include "core/XmlGuard.h"

namespace
{
std::string freshStateText(OrvanelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

// Repeats piece(i) for i = 0, 1, ... while the text stays within budget bytes (and i below count).
std::function<std::string(size_t)> repeated(std::function<std::string(size_t)> piece, size_t count = SIZE_MAX)
{
    return [piece, count](size_t budget) {
        std::string out;
        for (size_t i = 0; i < count; ++i)
        {
            const auto p = piece(i);
            if (out.size() + p.size() > budget)
                return out;
            out += p;
        }
        return out;
    };
}

enum class Place { lockList, presetPath, rootAttributes, children };

struct Shape
{
    const char* name;
    Place place;
    std::function<std::string(size_t budget)> content;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all {
        { "DistinctUnknownLocks", Place::lockList, repeated([](size_t i) { return "x" + std::to_string(i) + ";"; }) },
        { "RepeatedKnownLocks", Place::lockList, repeated([](size_t) { return std::string("InputGain;LFO_3;"); }) },
        { "EmptyLockPieces", Place::lockList, repeated([](size_t) { return std::string(";"); }) },
        { "DotPathElements", Place::presetPath, repeated([](size_t i) { return std::string(i == 0 ? "/" : "./"); }) },
        { "ParentPathElements", Place::presetPath, repeated([](size_t i) { return std::string(i == 0 ? "/" : "a/../"); }) },
        { "DistinctRootAttributes", Place::rootAttributes,
          repeated([](size_t i) { return "a" + std::to_string(i) + "=\"\" "; }) },
        // As many different names as a document may hold (its own twenty or so and these).
        { "DistinctRootAttributesAtTheLimit", Place::rootAttributes,
          repeated([](size_t i) { return "a" + std::to_string(i) + "=\"\" "; }, 32700) },
        { "OneLongRootAttribute", Place::rootAttributes,
          [](size_t budget) { return "pad=\"" + std::string(budget - 7, 'x') + "\" "; } },
        { "UnknownChildren", Place::children, repeated([](size_t) { return std::string("<u/>"); }) },
        { "DistinctChildNames", Place::children, repeated([](size_t i) { return "<e" + std::to_string(i) + "/>"; }) },
        { "UnknownParams", Place::children,
          repeated([](size_t i) { return "<PARAM id=\"p" + std::to_string(i) + "\" value=\"1\"/>"; }) },
        { "RepeatedKnownParams", Place::children,
          repeated([](size_t) { return std::string("<PARAM id=\"InputGain\" value=\"1\"/>"); }) },
        { "RepeatedSources", Place::children, repeated([](size_t) { return std::string("<LFO_1 NumSteps=\"8\"/>"); }) },
        { "CharacterData", Place::children, repeated([](size_t) { return std::string("text "); }) },
        { "Comments", Place::children, repeated([](size_t) { return std::string("<!--c-->"); }) },
        { "CharacterReferences", Place::children, repeated([](size_t) { return std::string("&amp;"); }) },
    };
    return all;
}

// The fresh state's text with the shape's content filling it to just under the document limit.
std::string hostileText(const std::string& fresh, const Shape& shape)
{
    const auto content = shape.content(XmlGuard::maxDocumentBytes - fresh.size() - 64);
    auto text = fresh;
    const auto insert = [&text](const std::string& marker, size_t offset, const std::string& what) {
        text.insert(text.find(marker) + offset, what);
    };
    switch (shape.place)
    {
        case Place::lockList: insert("UI_BYPASSED=\"", 13, content); break;
        case Place::presetPath: insert("presetLastPathProperty=\"", 24, content); break;
        case Place::rootAttributes: insert("<Orvanel ", 9, content); break;
        case Place::children: insert("</Orvanel>", 0, content); break;
    }
    return text;
}

juce::MemoryBlock blockOf(const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return block;
}

void BM_RestoreFourMegabyteState(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto& shape = shapes()[static_cast<size_t>(state.range(0))];
    state.SetLabel(shape.name);

    OrvanelAudioProcessor processor;
    const auto block = blockOf(hostileText(freshStateText(processor), shape));
    for (auto _ : state)
        processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    state.counters["megabytes"] = static_cast<double>(block.getSize()) / (1024.0 * 1024.0);
    // 1 when the reader takes the block (0: refused as malformed, which is quick by itself).
    state.counters["accepted"] = HostState::readXml(block.getData(), static_cast<int>(block.getSize())) != nullptr ? 1 : 0;
}
BENCHMARK(BM_RestoreFourMegabyteState)->DenseRange(0, 15)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
