// The XML data packets of the terminal's settings and server files: the fuzzer's bytes read as a
// packet; one that reads is written back and read again, which must give the same columns and rows
// (a file the program saved and cannot read back would lose the settings). Then the same bytes as a
// settings file, read through each of the settings store's accessors and written to; one the store
// refuses to read must be left as it was.
#include "Apoio.h"

#include <ConfigArquivo.h>
#include <DataSetXML.h>

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QByteArray bytes = fuzz::Bytes(dados, tamanho);
    fuzz::Ler([&] {
        plat::TDataSetXML tabela;
        tabela.carregarDados(bytes, QStringLiteral("fuzz"));
        const QByteArray salvo = tabela.dadosXML();
        plat::TDataSetXML relida;
        try {
            relida.carregarDados(salvo, QStringLiteral("fuzz"));
        } catch (const plat::Erro&) {
            std::abort();  // what the table saved does not read back
        }
        if (relida.campos().size() != tabela.campos().size() || relida.quantidade() != tabela.quantidade() ||
            relida.dadosXML() != salvo)
            std::abort();
    });
    const QString arquivo = fuzz::GravarArquivo(bytes, QStringLiteral("CONFIGURACAO.XML"));
    bool lido = false;
    fuzz::Ler([&] {
        (void)LerConfigTexto(QStringLiteral("IMPRESSORA"), arquivo);
        lido = true;
    });
    fuzz::Ler([&] { (void)LerConfigInteiro(QStringLiteral("PORTA"), arquivo); });
    fuzz::Ler([&] { (void)LerConfigDinheiro(QStringLiteral("TROCO"), arquivo); });
    fuzz::Ler([&] { (void)LerConfigLogico(QStringLiteral("ATIVO"), arquivo); });
    fuzz::Ler([&] { GravarConfigTexto(QStringLiteral("IMPRESSORA"), QStringLiteral("COM1"), arquivo); });
    // A file the store refused to read is never written over.
    if (!lido) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
            std::abort();
    }
    return 0;
}
