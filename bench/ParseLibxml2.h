#pragma once
// libxml2's own parse of a document into its tree (built and freed), the floor beside which a
// reader of the fiscal documents is measured.
#include <QByteArray>
#include <QList>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

// Each of the documents parsed in turn, every iteration; "bytes" is their whole size.
inline void MedirParseLibxml2(benchmark::State& state, const QList<QByteArray>& documentos)
{
    double bytes = 0;
    for (const QByteArray& xml : documentos)
        bytes += double(xml.size());
    for (auto _ : state) {
        for (const QByteArray& xml : documentos) {
            xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
            if (!doc)
                state.SkipWithError("not parsed");
            benchmark::DoNotOptimize(doc);
            xmlFreeDoc(doc);
        }
    }
    state.counters["bytes"] = bytes;
}

inline void MedirParseLibxml2(benchmark::State& state, const QByteArray& xml) { MedirParseLibxml2(state, QList<QByteArray>{xml}); }
