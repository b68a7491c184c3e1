// The IBPT tax-estimate table (the published CSV): read from the fuzzer's bytes, searched for the
// first row's code, and exported in the format the first byte chooses (the XML and HTML exports
// escape the table's descriptions).
#include "Apoio.h"

#include <VOZaIBPTax.h>

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    QByteArray bytes = fuzz::Bytes(dados + 1, tamanho - 1);
    QBuffer arquivo(&bytes);
    arquivo.open(QIODevice::ReadOnly);
    fuzz::Ler([&] {
        TVOZaIBPTax tabela;
        if (!tabela.AbrirTabela(arquivo))
            return;
        const TVOZaIBPTaxRegistro& primeiro = *tabela.Itens().Items(0);
        (void)tabela.Procurar(primeiro.NCM, primeiro.Excecao, primeiro.Tabela);
        (void)tabela.Procurar(primeiro.NCM.left(4), QString(), primeiro.Tabela, true);
        tabela.Exportar(fuzz::GravarArquivo({}, QStringLiteral("exportada")), TVOZaIBPTaxExporta(dados[0] % 5));
    });
    return 0;
}
