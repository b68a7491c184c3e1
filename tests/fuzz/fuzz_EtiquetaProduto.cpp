// The label layout files (plain XML data, "*.etq"): read from the fuzzer's bytes and, when they
// describe a layout, a page of labels laid out with it.
#include "Apoio.h"

#include <EtiquetaProduto.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    fuzz::Ler([&] {
        const etiquetas::TLayoutEtiqueta layout = etiquetas::LerLayoutTexto(fuzz::Bytes(dados, tamanho));
        QList<etiquetas::TRegistroEtiqueta> registros;
        for (const char* codigo : {"7891234567895", "123"})
            registros.append({QLatin1String(codigo), QStringLiteral("CAFÉ <n>TORRADO</n> 500 G"), QStringLiteral("R$ 12,90"),
                              QStringLiteral("42"), QStringLiteral("MINHA EMPRESA")});
        (void)etiquetas::RelatorioEtiquetas(layout, registros);
    });
    return 0;
}
