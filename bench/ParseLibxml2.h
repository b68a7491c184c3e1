#pragma once
// libxml2's own parse of a document into its tree (built and freed), the floor beside which a
// reader of the fiscal documents is measured.
#include <QByteArray>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

inline void MedirParseLibxml2(benchmark::State& state, const QByteArray& xml)
{
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!doc)
            state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.counters["bytes"] = double(xml.size());
}
