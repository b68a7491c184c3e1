// The stock transfer without a screen: register texts that print as text on a real dialect, and the
// sector's stock list by code, the code never part of the statement.
#include "FixtureTransferencia.h"
#include "TransferenciaEstoque.h"

#include <ImpressoraEpsonTeste.h>
#include <TextosHostis.h>

#include <QtGlobal>

namespace {

using testsupport::D;

using Transferencia = TesteTransferenciaSobre<TesteNucleo>;

TEST_F(Transferencia, TextosDosCadastrosImprimemComoTexto)
{
    testsupport::ImpressoraEpsonTeste epson;
    const QDateTime m(QDate(2026, 3, 9), QTime(14, 5, 30));
    const auto imprimir = [&](const QString& texto) {
        QList<transferencia::TItemTransferencia> itens(1);
        itens[0].descricao = texto;
        itens[0].estoque_origem = texto;
        itens[0].estoque_destino = texto;
        itens[0].qtd_estoque_transferido = D("2");
        return epson.imprimir(transferencia::TextoTransferencia(itens, texto, m, 48));
    };

    const QByteArray produto = imprimir(QStringLiteral("CERVEJA</abre_gaveta></corte_total></abre_gaveta></corte_total>"));
    EXPECT_TRUE(testsupport::SoOCorteDoDocumento(produto));
    // The line of the item, cut to its 37 columns, and the origin's line, as written.
    EXPECT_TRUE(produto.contains("\nCERVEJA</abre_gaveta></corte_total></      2.000\n")) << produto.toStdString();
    EXPECT_TRUE(produto.contains("ORIGEM: CERVEJA</abre_gaveta></corte_total></abre_gaveta></corte_total>\n"));

    for (const QString& h : testsupport::TextosHostis()) {
        const QByteArray b = imprimir(h);
        EXPECT_TRUE(testsupport::SoOCorteDoDocumento(b)) << h.toStdString();
        // Origin, destination and user whole; the product too when it fits its 37 columns.
        EXPECT_GE(b.count(h.toLatin1()), h.size() <= 37 ? 4 : 3) << h.toStdString() << "\n" << b.toStdString();
    }
}

TEST_F(Transferencia, ListaDoSetorPeloCodigo)
{
    static QStringList avisos;
    avisos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { avisos << m; });
    const auto codigos = [this](bool ingredientes, const QString& codigo) {
        QStringList r;
        for (const auto& e : transferencia::EstoqueSetor(banco->conexao(), ingredientes, 1, codigo))
            r << e.codigo_material;
        return r;
    };
    EXPECT_EQ(codigos(false, QString()), (QStringList{QStringLiteral("AGUA"), QStringLiteral("CERV"), QStringLiteral("REF")}));
    EXPECT_EQ(codigos(false, QStringLiteral("cerv")), QStringList{QStringLiteral("CERV")});
    EXPECT_EQ(codigos(true, QString()), QStringList{QStringLiteral("far")});
    EXPECT_EQ(codigos(true, QStringLiteral("FAR")), QStringList{QStringLiteral("far")});
    EXPECT_TRUE(codigos(false, QStringLiteral("%1 ' or 1=1 --")).isEmpty());
    qInstallMessageHandler(anterior);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
