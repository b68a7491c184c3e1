// The answer of the tax authority's distribution service (retDistDFeInt) and the documents packed
// in it. The first byte chooses what the rest is: the whole answer as it came; or one docZip of an
// answer of the harness, its content the bytes themselves (for the gzip, zlib and ZIP readers); or
// the bytes as one document that the harness packs with zlib (for the summary, event and note
// readers), under the schema the second byte chooses. Each answer is read on libxml2's tree and with
// the substring reader.
#include "Apoio.h"

#include <vovDistDFeInt.h>

#include <array>

namespace {

const std::array<const char*, 5> kSchemas = {"resNFe_v1.01.xsd", "resEvento_v1.01.xsd", "procNFe_v4.00.xsd",
                                              "procEventoNFe_v1.00.xsd", "desconhecido_v1.00.xsd"};

QString Resposta(const QByteArray& conteudo, const char* schema)
{
    return QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>1</tpAmb>"
                          "<verAplic>1.5.11</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
                          "<dhResp>2024-05-11T09:00:00-03:00</dhResp><ultNSU>000000000000101</ultNSU>"
                          "<maxNSU>000000000000101</maxNSU><loteDistDFeInt><docZip NSU=\"000000000000101\" schema=\"%1\">%2"
                          "</docZip></loteDistDFeInt></retDistDFeInt>")
        .arg(QLatin1String(schema), QString::fromLatin1(conteudo.toBase64()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    if (tamanho < 2)
        return 0;
    const QByteArray resto = fuzz::Bytes(dados + 2, tamanho - 2);
    const char* schema = kSchemas[dados[1] % kSchemas.size()];
    QString texto;
    switch (dados[0] % 3) {
    case 0:
        texto = QString::fromUtf8(fuzz::Bytes(dados + 1, tamanho - 1));
        break;
    case 1:
        texto = Resposta(resto, schema);
        break;
    default:
        // qCompress puts the length in four bytes before the zlib stream.
        texto = Resposta(qCompress(resto).mid(4), schema);
        break;
    }
    for (const bool arvore : {true, false}) {
        fuzz::Ler([&] {
            TRetDistDFeInt resposta(QStringLiteral("NFe"));
            resposta.UsarArvore = arvore;
            resposta.Leitor.Arquivo = texto;
            resposta.LerXml();
            for (qsizetype i = 0; i < resposta.docZip.Count(); ++i)
                (void)resposta.docZip.Items(i)->XML.size();
        });
    }
    return 0;
}
