#pragma once
// What every fuzz target shares: the Qt application and a program folder of its own, made once per
// process before the first input (Apoio.cpp defines the fuzzer's initialisation for every target),
// the fuzzer's bytes as Qt types, a file to hand the bytes to a reader that reads only files, and
// the rule that a reader's refusal is no finding.
#include <Abortar.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* dados, size_t tamanho)
{
    return QByteArray(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
}

// The bytes written over one file of the process's folder (the same name every run; it may lie in
// a folder PastaVazia made); its path.
QString GravarArquivo(const QByteArray& dados, const QString& nome = QStringLiteral("entrada"));

// A folder of the process's folder (made on the first call), emptied of its files: for a reader
// that reads a whole folder, so that each input finds there only what it lays down. Its path.
QString PastaVazia(const QString& nome);

// Runs a reader; the errors it reports as its own (plat::Erro and what derives from it) are a
// refusal of the input. Anything else (another exception, a crash, a sanitizer's report, a time-out,
// memory beyond the limit) goes on to the fuzzer as a finding.
template <class F>
void Ler(F&& leitor)
{
    try {
        leitor();
    } catch (const plat::Erro&) {
    }
}

}  // namespace fuzz
