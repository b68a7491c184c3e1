// The ESC/ECF driver's reading rules on registers written here as literals: the state over register
// "16|5" and each maker's refinement, the firmware comparison of the activation, the amounts, rates,
// dates and document kinds of the registers, the tables as their registers list them, and the forms a
// table's programming sends (positions, descriptions, the rate's four digits).
#include <VOZaECFEscECFEstado.h>

#include <VOZaECFTipos.h>

#include <gtest/gtest.h>

#include <map>

using escecf::Fabricante;

namespace {

using D = plat::Decimal;

D d(const char16_t* t)
{
    return D::deTexto(t);
}

// A printer whose registers answer from a map; a register not written answers empty. The registers
// asked are kept, so a test sees that a refinement was not even read.
struct Registros {
    std::map<QString, QString> valores;
    quint8 fabricante = 0;
    QStringList lidos;

    escecf::FonteEstado Fonte()
    {
        return {[this](const QString& r) {
                    lidos << r;
                    const auto it = valores.find(r);
                    return it == valores.end() ? QString() : it->second;
                },
                [this] { return fabricante; }};
    }
};

struct CasoEstado {
    const char* nome;
    Fabricante marca;
    bool emPagamento;
    std::map<QString, QString> registros;
    quint8 fabricante;
    TVOZaECFEstado esperado;
};

TEST(EscECFEstado, EstadoPeloRegistroEPorMarca)
{
    const QString Z0 = QStringLiteral("01122026|0|000123");
    const QString Z1 = QStringLiteral("01122026|1|000123");
    const QString Z2 = QStringLiteral("01122026|2|000123");
    const QString Epson21S = QStringLiteral("0|0|0|0|0|0|0|0|0|0|0|S");
    const QString Epson21N = QStringLiteral("0|0|0|0|0|0|0|0|0|0|0|N");
    const CasoEstado casos[] = {
        {"livre", Fabricante::Outro, false, {{"16|5", "0"}, {"8", Z0}}, 0, estLivre},
        {"venda", Fabricante::Outro, false, {{"16|5", "10"}}, 0, estVenda},
        {"venda subtotalizada", Fabricante::Outro, true, {{"16|5", "10"}}, 0, estPagamento},
        {"pagamento 11", Fabricante::Outro, false, {{"16|5", "11"}}, 0, estPagamento},
        {"pagamento 12", Fabricante::Outro, false, {{"16|5", "12"}}, 0, estPagamento},
        {"pagamento 23", Fabricante::Outro, false, {{"16|5", "23"}}, 0, estPagamento},
        {"nao fiscal", Fabricante::Outro, false, {{"16|5", "20"}}, 0, estNaoFiscal},
        {"relatorio 30", Fabricante::Outro, false, {{"16|5", "30"}}, 0, estRelatorio},
        {"relatorio 32", Fabricante::Outro, false, {{"16|5", "32"}}, 0, estRelatorio},
        {"codigo 24", Fabricante::Outro, false, {{"16|5", "24"}}, 0, estDesconhecido},
        {"texto", Fabricante::Outro, false, {{"16|5", "x"}}, 0, estDesconhecido},
        {"desconhecido bloqueado", Fabricante::Outro, false, {{"16|5", "99"}, {"16|4", "3"}, {"8", Z1}}, 0, estLivre},
        {"livre requer Z", Fabricante::Outro, false, {{"16|5", "0"}, {"8", Z2}}, 0, estRequerZ},
        {"bloqueado sem Z", Fabricante::Outro, false, {{"16|5", "0"}, {"16|4", "3"}, {"8", Z0}}, 0, estLivre},
        {"bloqueado Z 3", Fabricante::Outro, false, {{"16|5", "0"}, {"16|4", "3"}, {"8", "01122026|3"}}, 0,
         estBloqueada},
        {"bematech Z bit 3", Fabricante::Bematech, false, {{"16|5", "0"}, {"8", Z2}, {"99|10", "8"}}, 0,
         estBloqueada},
        {"bematech Z sem bit", Fabricante::Bematech, false, {{"16|5", "0"}, {"8", Z2}, {"99|10", "7"}}, 0,
         estRequerZ},
        {"outro ignora 99|10", Fabricante::Outro, false, {{"16|5", "0"}, {"8", Z2}, {"99|10", "8"}}, 0, estRequerZ},
        {"epson 99|21 S", Fabricante::Epson, false, {{"16|5", "0"}, {"16|4", "3"}, {"8", Z0}, {"99|21", Epson21S}}, 0,
         estRequerZ},
        {"epson 99|21 N", Fabricante::Epson, false, {{"16|5", "0"}, {"16|4", "3"}, {"8", Z0}, {"99|21", Epson21N}}, 0,
         estBloqueada},
        {"epson 99|21 curto", Fabricante::Epson, false, {{"16|5", "0"}, {"16|4", "3"}, {"8", Z0}, {"99|21", "S"}}, 0,
         estBloqueada},
        {"epson Z 1", Fabricante::Epson, false, {{"16|5", "0"}, {"16|4", "3"}, {"8", Z1}, {"99|21", Epson21S}}, 0,
         estLivre},
        {"daruma bit 4", Fabricante::Daruma, false, {{"16|5", "0"}, {"8", Z0}}, 0x10, estBloqueada},
        {"daruma bit 5", Fabricante::Daruma, false, {{"16|5", "0"}, {"8", Z0}}, 0x20, estRequerZ},
        {"daruma bits 4 e 5", Fabricante::Daruma, false, {{"16|5", "0"}, {"8", Z0}}, 0x30, estBloqueada},
        {"daruma em venda", Fabricante::Daruma, false, {{"16|5", "10"}}, 0x30, estVenda},
        {"outro ignora o byte", Fabricante::Outro, false, {{"16|5", "0"}, {"8", Z0}}, 0x30, estLivre},
    };
    for (const CasoEstado& c : casos) {
        Registros r;
        r.valores = c.registros;
        r.fabricante = c.fabricante;
        EXPECT_EQ(escecf::EstadoDaImpressora(c.marca, c.emPagamento, r.Fonte()), c.esperado) << c.nome;
    }
}

TEST(EscECFEstado, RefinamentosLidosSoQuandoDecidem)
{
    // A sale reads nothing after its own register; a Daruma flag returns before the other registers.
    Registros venda;
    venda.valores = {{"16|5", "10"}};
    escecf::EstadoDaImpressora(Fabricante::Bematech, false, venda.Fonte());
    EXPECT_EQ(venda.lidos, QStringList{QStringLiteral("16|5")});

    Registros daruma;
    daruma.valores = {{"16|5", "0"}};
    daruma.fabricante = 0x10;
    escecf::EstadoDaImpressora(Fabricante::Daruma, false, daruma.Fonte());
    EXPECT_EQ(daruma.lidos, QStringList{QStringLiteral("16|5")});

    Registros livre;
    livre.valores = {{"16|5", "0"}, {"8", "01122026|0"}};
    escecf::EstadoDaImpressora(Fabricante::Epson, false, livre.Fonte());
    EXPECT_EQ(livre.lidos, (QStringList{QStringLiteral("16|5"), QStringLiteral("16|4"), QStringLiteral("8")}));
}

TEST(EscECFEstado, ComparacaoDeVersao)
{
    struct {
        const char* a;
        const char* b;
        int esperado;
    } casos[] = {
        {"01.00.02", "01.00.02", 0}, {"01.00.03", "01.00.02", 1}, {"01.00.01", "01.00.02", -1},
        {"1.0.10", "01.00.02", 1},   {"01.01", "01.00.02", 1},    {"01.00", "01.00.02", -1},
        {"02", "01.00.02", 1},       {"01.00.0A", "01.00.02", 1}, {"", "01.00.02", -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(escecf::CompararVersao(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.esperado)
            << c.a << " x " << c.b;
}

TEST(EscECFEstado, ValoresDosRegistros)
{
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("150000")), d(u"1500.00"));
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("5")), d(u"0.05"));
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("1234,5")), d(u"12.345"));
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("abc")), D());
    EXPECT_EQ(escecf::Centesimos(QString()), D());

    EXPECT_EQ(escecf::TaxaDosDigitos(QStringLiteral("1800")), d(u"18.00"));
    EXPECT_EQ(escecf::TaxaDosDigitos(QStringLiteral("18,00")), d(u"18.00"));
    EXPECT_EQ(escecf::TaxaDosDigitos(QStringLiteral("T")), D());

    EXPECT_EQ(escecf::DataHoraRegistro(QStringLiteral("20122026143005")),
              QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5)));
    EXPECT_EQ(escecf::DataHoraRegistro(QStringLiteral("20122026143005V")),
              QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5)));
    EXPECT_FALSE(escecf::DataHoraRegistro(QStringLiteral("3213202614300")).isValid());
    EXPECT_FALSE(escecf::DataHoraRegistro(QStringLiteral("32132026143005")).isValid());
    EXPECT_TRUE(escecf::HorarioVeraoRegistro(QStringLiteral("20122026143005v")));
    EXPECT_FALSE(escecf::HorarioVeraoRegistro(QStringLiteral("20122026143005")));

    EXPECT_EQ(escecf::DataMovimentoRegistro(QStringLiteral("19122026")), QDateTime(QDate(2026, 12, 19), QTime(0, 0)));
    EXPECT_FALSE(escecf::DataMovimentoRegistro(QStringLiteral("00000000")).isValid());
    EXPECT_FALSE(escecf::DataMovimentoRegistro(QStringLiteral("1912202")).isValid());

    const std::pair<int, TVOZaECFTipoDocumento> tipos[] = {
        {1, docCF},    {2, docRZ},   {3, docLX},   {5, docLMF},           {22, docCupomAdicional},
        {23, docCFCancelamento},     {24, docCNF}, {25, docCNFCancelamento}, {26, docEstornoPagto},
        {27, docCCD},  {28, docEstornoCCD},        {29, docRG},           {4, docNenhum}, {0, docNenhum},
    };
    for (const auto& [codigo, tipo] : tipos)
        EXPECT_EQ(escecf::TipoDocumentoEpson(codigo), tipo) << codigo;
}

TEST(EscECFEstado, AliquotasETotalizadoresDosRegistros)
{
    // Nine fields: two whole groups, the ninth left out; the index begins with the type letter.
    const QStringList r5 = QStringLiteral("01|T|1800|150000|02|S|5,00|1234|03").split(QLatin1Char('|'));
    const auto aliquotas = escecf::AliquotasDoRegistro(r5);
    ASSERT_EQ(aliquotas.size(), 2u);
    EXPECT_EQ(aliquotas[0].Sequencia, 0);
    EXPECT_EQ(aliquotas[0].Indice, QStringLiteral("T01"));
    EXPECT_EQ(aliquotas[0].Tipo, QLatin1Char('T'));
    EXPECT_EQ(aliquotas[0].Aliquota, d(u"18"));
    EXPECT_EQ(aliquotas[0].Total, d(u"1500"));
    EXPECT_EQ(aliquotas[1].Sequencia, 1);
    EXPECT_EQ(aliquotas[1].Indice, QStringLiteral("S02"));
    EXPECT_EQ(aliquotas[1].Aliquota, d(u"5"));
    EXPECT_EQ(aliquotas[1].Total, d(u"12.34"));
    EXPECT_TRUE(escecf::AliquotasDoRegistro(QStringList{QStringLiteral("01"), QStringLiteral("T")}).empty());

    const auto totalizadores =
        escecf::TotalizadoresDoRegistro(QStringLiteral("F1|100|FS1|250|N1").split(QLatin1Char('|')));
    ASSERT_EQ(totalizadores.size(), 2u);
    EXPECT_EQ(totalizadores[0].Indice, QStringLiteral("F1"));
    EXPECT_EQ(totalizadores[0].Tipo, QLatin1Char('T'));
    EXPECT_EQ(totalizadores[0].Total, d(u"1"));
    EXPECT_EQ(totalizadores[1].Tipo, QLatin1Char('S'));
    EXPECT_EQ(totalizadores[1].Total, d(u"2.5"));
}

TEST(EscECFEstado, FormasDaProgramacao)
{
    const struct {
        const char* ultimo;
        int quantidade;
        const char* posicao;
        int esperado;
    } posicoes[] = {
        {"", 0, "", 1},     {"05", 5, "", 6},    {"05", 5, "10", 10}, {"05", 5, "x", 6},
        {"T03", 3, "", 4},  {"", 0, "7", 7},     {"05", 5, " ", 6},
    };
    for (const auto& p : posicoes)
        EXPECT_EQ(escecf::PosicaoNovaEntrada(QString::fromLatin1(p.ultimo), p.quantidade, QString::fromLatin1(p.posicao)),
                  p.esperado)
            << p.ultimo << "/" << p.posicao;

    const std::pair<const char16_t*, const char16_t*> descricoes[] = {
        {u"Cartão Crédito", u"Cartao Credito"},
        {u"Ação\tçé", u"Acao ce"},
        {u"Linha\r\nNova", u"Linha\r\nNova"},
        {u"Uma descrição longa demais", u"Uma descricao l"},
        {u"", u""},
    };
    for (const auto& [entrada, saida] : descricoes)
        EXPECT_EQ(escecf::AjustaDescricao(QString::fromUtf16(entrada)), QString::fromUtf16(saida));

    const std::pair<const char*, const char*> indices[] = {
        {"T1", "TT01"}, {"T01", "TT01"}, {"t5", "tt05"}, {"S12", "SS12"}, {"F1", "F1"}, {"", ""}, {"TT01", "TTT0"},
    };
    for (const auto& [entrada, saida] : indices)
        EXPECT_EQ(escecf::IndiceAliquotaICMS(QString::fromLatin1(entrada)), QString::fromLatin1(saida)) << entrada;
}

TEST(EscECFEstado, TaxaEmQuatroDigitos)
{
    const std::pair<const char16_t*, const char*> cabem[] = {
        {u"18", "1800"}, {u"7.5", "0750"}, {u"0", "0000"}, {u"99.99", "9999"}, {u"12.345", "1234"},
        {u"1.15", "0115"}, {u"12.349999999999", "1235"},
    };
    for (const auto& [taxa, digitos] : cabem)
        EXPECT_EQ(escecf::TaxaEmQuatroDigitos(d(taxa)), QByteArray(digitos));
    for (const char16_t* taxa : {u"100", u"123.45", u"-1"}) {
        try {
            escecf::TaxaEmQuatroDigitos(d(taxa));
            ADD_FAILURE() << "accepted";
        } catch (const EVOZaECFCMDInvalido& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Valor excede o tamanho do campo (4 dígitos)."));
        }
    }
}

}  // namespace
