// The sale types' names: each list's names and fallback, and the SQL twin naming every code as the
// program does, read back from the server.
#include "TiposVenda.h"

#include <BancoTeste.h>
#include <Sql.h>

#include <gtest/gtest.h>

namespace {

using testsupport::BancoTeste;

TEST(TiposVenda, NomesDeCadaCodigo)
{
    const struct {
        char codigo;
        const char* nome;
    } casos[] = {{'M', "Mesa"},        {'C', "Comanda"},  {'B', "Balcão"}, {'P', "PDV"},
                 {'D', "Delivery"},    {'E', "Encomenda"}, {'X', ""},      {'m', ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(tipovenda::Nome(QLatin1Char(c.codigo)), QString::fromUtf8(c.nome));
    }
    EXPECT_EQ(tipovenda::Nomes(tipovenda::kFiltros),
              (QStringList{QStringLiteral("Mesa"), QStringLiteral("Delivery"), QStringLiteral("Balcão"),
                           QStringLiteral("Comanda"), QStringLiteral("PDV")}));
}

// One table: each list's names for every code a sale can hold (and some it should not), in the
// program and in the query over the same values.
TEST(TiposVenda, CadaListaNoProgramaENaConsulta)
{
    struct Lista {
        const char* nome;
        QStringView nomeados;
        QString outro;
        bool maiusculas;
        // The names of "M", "B", "C", "D", "P", "E", "X", "" and "m".
        QStringList esperados;
    };
    const QString outro = QStringLiteral("Outro");
    const Lista listas[] = {
        {"relatórios", tipovenda::kNomeados, outro, false,
         {"Mesa", "Balcão", "Comanda", "Delivery", "PDV", outro, outro, outro, outro}},
        {"sem PDV", tipovenda::kNomeadosSemPDV, outro, false,
         {"Mesa", "Balcão", "Comanda", "Delivery", outro, outro, outro, outro, outro}},
        {"movimentos de estoque", tipovenda::kNomeadosSemPDV, QString(), false,
         {"Mesa", "Balcão", "Comanda", "Delivery", "", "", "", "", ""}},
        {"produtos cancelados do caixa", tipovenda::kNomeados, outro, true,
         {"MESA", "BALCÃO", "COMANDA", "DELIVERY", "PDV", "OUTRO", "OUTRO", "OUTRO", "OUTRO"}},
    };
    const QStringList codigos = {QStringLiteral("M"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                 QStringLiteral("P"), QStringLiteral("E"), QStringLiteral("X"), QString(),
                                 QStringLiteral("m")};
    BancoTeste banco;
    for (const Lista& l : listas) {
        SCOPED_TRACE(l.nome);
        ASSERT_EQ(l.esperados.size(), codigos.size());
        for (qsizetype i = 0; i < codigos.size(); ++i) {
            SCOPED_TRACE(codigos.at(i).toStdString());
            const QString esperado = l.esperados.at(i);
            // The program names in the lists' own case only.
            if (!l.maiusculas) {
                EXPECT_EQ(tipovenda::NomeNaLista(codigos.at(i), l.nomeados, l.outro), esperado);
            }
            plat::Consulta q(&banco.conexao());
            q.definirSQL(QStringLiteral("select ")
                         + tipovenda::SqlNome(QStringLiteral("v.ven_024"), l.nomeados, l.outro, l.maiusculas)
                         + QStringLiteral(" as nome from (select cast(:codigo as varchar(1)) as ven_024) v"));
            q.parametro(QStringLiteral("codigo"), codigos.at(i));
            q.abrir();
            EXPECT_EQ(q.texto(QStringLiteral("nome")), esperado);
        }
    }
}

}  // namespace
