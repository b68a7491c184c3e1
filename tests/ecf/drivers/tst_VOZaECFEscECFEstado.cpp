// The ESC/ECF driver's reading rules on registers written here as literals: the state over register
// "16|5" and each maker's refinement, the firmware comparison of the activation, the amounts, rates,
// dates and document kinds of the registers, the tables as their registers list them, and the forms a
// table's programming sends (positions, descriptions, the rate's four digits); then the driver itself on a
// transport that answers from a script: activation per maker, its getters and its tables.
#include "DonoECFTeste.h"
#include "EmuladorEscECF.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <VOZaDevice.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFEscECFEstado.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>
#include <VOZaInformacoes.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using ecfteste::DonoECFTeste;
using escecf::Fabricante;

namespace {

using D = plat::Decimal;

// Expected values are written as decimal text rather than as floating literals, so a figure such
// as 1234567.89 is compared exactly and not through a binary fraction.
D d(const char16_t* t)
{
    return D::deTexto(t);
}

// A printer whose registers answer from a map; a register not written answers empty. The registers
// asked are kept, so a test sees that a refinement was not even read.
struct Registros {
    std::map<QString, QString> valores;
    // The byte handed over by the second function of the source. Only the Daruma cases react to
    // it: 0x10 means blocked and 0x20 means a Z is due.
    quint8 fabricante = 0;
    QStringList lidos;

    // Both lambdas capture this object, so the source must not outlive the Registros that made it,
    // and every read through it lands in the same lidos list.
    escecf::FonteEstado Fonte()
    {
        return {[this](const QString& r) {
                    // The name is kept before the lookup, so a register that is missing from the
                    // map still shows up as read.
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
    // The driver's own payment flag. With it set, register "16|5" answering 10 gives estPagamento
    // instead of estVenda; the printer reports the same code in both cases.
    bool emPagamento;
    std::map<QString, QString> registros;
    quint8 fabricante;
    TVOZaECFEstado esperado;
};

// The table fixes which source wins. "16|5" gives the base state; only a printer that is not in a
// document goes on to the blocking register "16|4", the flag in register "8" and the maker's own
// register or byte. A new rule in EstadoDaImpressora needs a row that isolates it, and usually a
// second row showing that another maker ignores it.
TEST(EscECFEstado, EstadoPeloRegistroEPorMarca)
{
    // The second field of register "8" is the one the state depends on. In the rows below 2 leads
    // to a Z being due and 3 to a blocked printer, while 0 and 1 leave it free unless a maker's
    // register or byte says otherwise.
    const QString Z0 = QStringLiteral("01122026|0|000123");
    const QString Z1 = QStringLiteral("01122026|1|000123");
    const QString Z2 = QStringLiteral("01122026|2|000123");
    // The letter that counts is in the last field here. The row "epson 99|21 curto" answers a lone
    // "S" and still expects estBloqueada, so the letter is taken by its position and a short reply
    // counts as no S.
    const QString Epson21S = QStringLiteral("0|0|0|0|0|0|0|0|0|0|0|S");
    const QString Epson21N = QStringLiteral("0|0|0|0|0|0|0|0|0|0|0|N");
    // Bematech refines a due Z by bit 3 of "99|10": 8 is binary 1000 and blocks, 7 is 0111 and
    // leaves the Z due. For Daruma, 0x30 carries both flags and the blocked one wins. Code 99 ends
    // as estLivre only with "16|4" at 3 and the Z flag at 1, whereas codes 24 and "x" without
    // those registers stay estDesconhecido.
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
        // A new source for each row, so registers and the list of reads never carry over from the
        // row before.
        Registros r;
        r.valores = c.registros;
        r.fabricante = c.fabricante;
        EXPECT_EQ(escecf::EstadoDaImpressora(c.marca, c.emPagamento, r.Fonte()), c.esperado) << c.nome;
    }
}

// Each register costs an exchange with the printer, so the exact list of reads is part of the
// contract and not only the resulting state.
TEST(EscECFEstado, RefinamentosLidosSoQuandoDecidem)
{
    // A sale reads nothing after its own register; a Daruma flag returns before the other registers.
    Registros venda;
    venda.valores = {{"16|5", "10"}};
    // Bematech has a register of its own, "99|10", which makes it a telling maker for this check:
    // it must not be asked during a sale.
    escecf::EstadoDaImpressora(Fabricante::Bematech, false, venda.Fonte());
    EXPECT_EQ(venda.lidos, QStringList{QStringLiteral("16|5")});

    Registros daruma;
    daruma.valores = {{"16|5", "0"}};
    // Bit 4 of the byte already decides the state, so "16|4" and "8" are not asked even though
    // "16|5" says the printer is idle.
    daruma.fabricante = 0x10;
    escecf::EstadoDaImpressora(Fabricante::Daruma, false, daruma.Fonte());
    EXPECT_EQ(daruma.lidos, QStringList{QStringLiteral("16|5")});

    Registros livre;
    livre.valores = {{"16|5", "0"}, {"8", "01122026|0"}};
    // "99|21" is absent from the expected list. "16|4" answers empty here instead of 3 and the Z
    // flag is 0, so the Epson register has nothing to decide.
    escecf::EstadoDaImpressora(Fabricante::Epson, false, livre.Fonte());
    EXPECT_EQ(livre.lidos, (QStringList{QStringLiteral("16|5"), QStringLiteral("16|4"), QStringLiteral("8")}));
}

// The result is exactly -1, 0 or 1. An earlier field decides before the length does, so "02" is
// above "01.00.02" although it is shorter, while "01.00", equal as far as it goes, is below it. An
// empty version is the lowest, and a letter inside a field still gives an order rather than an
// error.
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
    // The digits are hundredths: "150000" is 1500.00 and "5" is 0.05. A comma is read as the
    // decimal point and the division by 100 still applies, so "1234,5" gives 12.345. Text that is
    // no number, or no text, gives the default Decimal.
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("150000")), d(u"1500.00"));
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("5")), d(u"0.05"));
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("1234,5")), d(u"12.345"));
    EXPECT_EQ(escecf::Centesimos(QStringLiteral("abc")), D());
    EXPECT_EQ(escecf::Centesimos(QString()), D());

    // Unlike Centesimos, a comma does not shift the result: "18,00" and "1800" both mean 18. A
    // reply may use either form, as the rate table further down does.
    EXPECT_EQ(escecf::TaxaDosDigitos(QStringLiteral("1800")), d(u"18.00"));
    EXPECT_EQ(escecf::TaxaDosDigitos(QStringLiteral("18,00")), d(u"18.00"));
    EXPECT_EQ(escecf::TaxaDosDigitos(QStringLiteral("T")), D());

    // The layout is day, month, four-digit year, hour, minute, second. A letter after the fourteen
    // digits is tolerated, because the daylight saving mark arrives in that place.
    EXPECT_EQ(escecf::DataHoraRegistro(QStringLiteral("20122026143005")),
              QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5)));
    EXPECT_EQ(escecf::DataHoraRegistro(QStringLiteral("20122026143005V")),
              QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5)));
    // Two different refusals: this text has only thirteen digits, while the next has all fourteen
    // but names day 32 of month 13.
    EXPECT_FALSE(escecf::DataHoraRegistro(QStringLiteral("3213202614300")).isValid());
    EXPECT_FALSE(escecf::DataHoraRegistro(QStringLiteral("32132026143005")).isValid());
    // The mark is accepted in lower case here and in upper case in the driver's GetHorarioVerao
    // test.
    EXPECT_TRUE(escecf::HorarioVeraoRegistro(QStringLiteral("20122026143005v")));
    EXPECT_FALSE(escecf::HorarioVeraoRegistro(QStringLiteral("20122026143005")));

    // The movement date carries no time and comes back as midnight. A register full of zeros and
    // one that is a digit short both give an invalid date, which callers must check before using
    // it.
    EXPECT_EQ(escecf::DataMovimentoRegistro(QStringLiteral("19122026")), QDateTime(QDate(2026, 12, 19), QTime(0, 0)));
    EXPECT_FALSE(escecf::DataMovimentoRegistro(QStringLiteral("00000000")).isValid());
    EXPECT_FALSE(escecf::DataMovimentoRegistro(QStringLiteral("1912202")).isValid());

    // Codes without a document kind, such as 4 and 0, fall to docNenhum instead of raising an
    // error.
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
    // Sequencia counts from 0 in the order of the reply, while Indice joins the type letter to the
    // printer's own number: group "01|T|1800|150000" becomes sequence 0, index T01, rate 18 and
    // total 1500.
    EXPECT_EQ(aliquotas[0].Sequencia, 0);
    EXPECT_EQ(aliquotas[0].Indice, QStringLiteral("T01"));
    EXPECT_EQ(aliquotas[0].Tipo, QLatin1Char('T'));
    EXPECT_EQ(aliquotas[0].Aliquota, d(u"18"));
    EXPECT_EQ(aliquotas[0].Total, d(u"1500"));
    EXPECT_EQ(aliquotas[1].Sequencia, 1);
    EXPECT_EQ(aliquotas[1].Indice, QStringLiteral("S02"));
    EXPECT_EQ(aliquotas[1].Aliquota, d(u"5"));
    EXPECT_EQ(aliquotas[1].Total, d(u"12.34"));
    // Two fields are fewer than the four of one rate, so the list is empty and nothing is read
    // past the end.
    EXPECT_TRUE(escecf::AliquotasDoRegistro(QStringList{QStringLiteral("01"), QStringLiteral("T")}).empty());

    // This register comes in pairs of index and total. Five fields make two pairs, and the
    // trailing "N1" without its total is dropped.
    const auto totalizadores =
        escecf::TotalizadoresDoRegistro(QStringLiteral("F1|100|FS1|250|N1").split(QLatin1Char('|')));
    ASSERT_EQ(totalizadores.size(), 2u);
    EXPECT_EQ(totalizadores[0].Indice, QStringLiteral("F1"));
    EXPECT_EQ(totalizadores[0].Tipo, QLatin1Char('T'));
    EXPECT_EQ(totalizadores[0].Total, d(u"1"));
    // The S inside "FS1" marks a service total; "F1" has none and falls to type T.
    EXPECT_EQ(totalizadores[1].Tipo, QLatin1Char('S'));
    EXPECT_EQ(totalizadores[1].Total, d(u"2.5"));
}

TEST(EscECFEstado, FormasDaProgramacao)
{
    // A numeric position asked for wins, so "10" gives 10. Otherwise the number after the last
    // index is used, "05" giving 6. If the last index is no number, as with "T03", the count plus
    // 1 is used: 3 entries give 4. An empty table starts at 1, and a blank or "x" position counts
    // as none.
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

    // Accents are removed, a tab becomes a space, CR and LF are kept, and the result is cut at 15
    // characters: "Uma descricao l" is exactly 15 long.
    const std::pair<const char16_t*, const char16_t*> descricoes[] = {
        {u"Cartão Crédito", u"Cartao Credito"},
        {u"Ação\tçé", u"Acao ce"},
        {u"Linha\r\nNova", u"Linha\r\nNova"},
        {u"Uma descrição longa demais", u"Uma descricao l"},
        {u"", u""},
    };
    for (const auto& [entrada, saida] : descricoes)
        EXPECT_EQ(escecf::AjustaDescricao(QString::fromUtf16(entrada)), QString::fromUtf16(saida));

    // The T or S letter is doubled in its own case and the number padded to two digits. Other
    // letters and the empty text pass unchanged. The function must be given the short form: "TT01"
    // is taken as letter T with the rest "T01", cut to two characters, and gives "TTT0", so
    // applying it twice does not give the same name.
    const std::pair<const char*, const char*> indices[] = {
        {"T1", "TT01"}, {"T01", "TT01"}, {"t5", "tt05"}, {"S12", "SS12"}, {"F1", "F1"}, {"", ""}, {"TT01", "TTT0"},
    };
    for (const auto& [entrada, saida] : indices)
        EXPECT_EQ(escecf::IndiceAliquotaICMS(QString::fromLatin1(entrada)), QString::fromLatin1(saida)) << entrada;
}

TEST(EscECFEstado, TaxaEmQuatroDigitos)
{
    // The field holds the rate times 100 with leading zeros, so 7.5 becomes 0750. The last rows
    // pin the rounding: 12.345 gives 1234 while 12.349999999999 gives 1235, so neither plain
    // truncation nor rounding half up meets both. 1.15 must give 0115, which a binary fraction
    // could turn into 0114.
    const std::pair<const char16_t*, const char*> cabem[] = {
        {u"18", "1800"}, {u"7.5", "0750"}, {u"0", "0000"}, {u"99.99", "9999"}, {u"12.345", "1234"},
        {u"1.15", "0115"}, {u"12.349999999999", "1235"},
    };
    for (const auto& [taxa, digitos] : cabem)
        EXPECT_EQ(escecf::TaxaEmQuatroDigitos(d(taxa)), QByteArray(digitos));
    // 100 would need the five digits 10000, and -1 would need a sign. Both are refused by an
    // exception rather than cut to fit the field.
    for (const char16_t* taxa : {u"100", u"123.45", u"-1"}) {
        try {
            escecf::TaxaEmQuatroDigitos(d(taxa));
            // Reached only when no exception came. Without this line a rate that was accepted
            // would pass the test unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const EVOZaECFCMDInvalido& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Valor excede o tamanho do campo (4 dígitos)."));
        }
    }
}

}  // namespace

// --- the driver on a transport that answers from a script ----------------------------------------------
//
// The driver's own reading and programming, without the line: a transport stands in for the serial
// one and answers command 26 (an information register) from a map, as the printer's fields; every
// command the driver sends is kept as "CMD p1|p2|…". The frames and the exchange are the protocol's.

namespace {

// The script outlives the activation and may be changed between calls: the transport holds a
// reference to it and looks things up afresh for each command.
struct Roteiro {
    // The key is the exact parameter text joined by "|". "99|5" and "99|05" are therefore
    // different registers here, and a test must use the form the driver sends.
    std::map<QString, QByteArray> registros;
    // A register answered with this CAT and reason as the printer's error.
    std::map<QString, std::pair<quint8, quint8>> erros;
    // Goes out in the last RET byte of every reply, whatever the command, which is where the
    // Daruma flags are taken from.
    quint8 fabricante = 0;
    QStringList enviados;
};

// Replaces the exchange with the printer and nothing above it: the driver builds its commands and
// reads its reply object as usual. The Roteiro is held by reference and must live longer than this
// object.
class ProtocoloRoteirizado : public TVOZaECFEscECFProtocolo {
public:
    ProtocoloRoteirizado(TVOZaECFEscECF* ecf, Roteiro& roteiro) : TVOZaECFEscECFProtocolo(ecf), r(roteiro), e(ecf) {}

    // The port is a file: no line to synchronise.
    void Ativar() override { e->AtivarBase(); }
    void Desativar() override { e->DesativarBase(); }

    // The frame bytes passed in are ignored. The command is taken from the driver's own command
    // object, so tests compare fields instead of sequence numbers and checksums.
    QByteArray EnviaComando_ECF(const QByteArray&) override
    {
        const TVOZaECFEscECFComando* c = e->EscECFComando();
        QStringList params;
        for (const QByteArray& p : c->Params())
            params << QString::fromLatin1(p);
        // The space is there even when a command has no parameters, so such a command would be
        // kept with a trailing space.
        r.enviados << QString::number(c->CMD()) + QLatin1Char(' ') + params.join(QLatin1Char('|'));
        TVOZaECFEscECFResposta* resposta = e->EscECFResposta();
        // Clearing has to come first: the fields are appended to Params() below, and those of the
        // previous reply would otherwise stay in front of the new ones.
        resposta->Clear(true);
        resposta->SetCAT(0);
        resposta->RET().SetBytes(0, 0, 0, r.fabricante);
        // Any other command succeeds with an empty reply and leaves the script untouched. After a
        // programming command the table read back is the one the test wrote, without the new
        // entry.
        if (c->CMD() != 26)
            return {};
        const QString reg = params.join(QLatin1Char('|'));
        // Errors are looked up before values, so a test can make a register fail without removing
        // its contents. CAT and reason are stored before the throw because the driver examines
        // them afterwards, as it does for an Epson without rates.
        if (const auto it = r.erros.find(reg); it != r.erros.end()) {
            resposta->SetCAT(it->second.first);
            resposta->RET().SetBytes(it->second.second, 0, 0, 0);
            throw EVOZaECFErro(QStringLiteral("erro do roteiro"));
        }
        const auto it = r.registros.find(reg);
        const QByteArray brs = it == r.registros.end() ? QByteArray() : it->second;
        resposta->SetBRS(brs);
        // Splitting an empty array would give one empty field. Skipping it leaves the field list
        // empty, as a register without data needs.
        if (!brs.isEmpty()) {
            QByteArray t = brs;
            // Only one closing "|" is removed. "0|" gives the single field "0", while "5|0001||"
            // still gives three fields, the last one empty; the operator test relies on that.
            if (t.endsWith('|'))
                t.chop(1);
            for (const QByteArray& campo : t.split('|'))
                resposta->Params() << campo;
        }
        return {};
    }

private:
    Roteiro& r;
    TVOZaECFEscECF* e;
};

// Gives tests access to the protected state of the driver. The transport is installed in the
// constructor, before anything can be sent, and the driver takes ownership of it.
class EscECFRoteirizada : public TVOZaECFEscECF {
public:
    EscECFRoteirizada(QObject* dono, Roteiro& r) : TVOZaECFEscECF(dono)
    {
        SetEscECFProtocolo(std::make_unique<ProtocoloRoteirizado>(this, r));
    }
    // Active with this maker, as an activation leaves it, without reading register "15|0".
    void Ligar(const QString& marca)
    {
        // The maker is normally learned from the identification register. Setting it here leaves
        // the list of sent commands empty, so a test can compare the whole list.
        fsMarcaECF = marca;
        fpAtivo = true;
    }
    void EmPagamento(bool v) { fsEmPagamento = v; }
};

// The identification register: maker, model, 3 unused, ECF number, 6 unused, price and quantity
// decimals, firmware, 5 unused, the command set's version.
QByteArray Registro150(const QByteArray& marca, const QByteArray& numECF = "1", const QByteArray& versao = "01.00.02",
                       const QByteArray& decPreco = "2", const QByteArray& decQtd = "3", int campos = 20)
{
    // Unused positions hold "x", so a driver reading the wrong field gets an implausible value
    // instead of an empty one.
    QList<QByteArray> f(campos, QByteArray("x"));
    // The positions count from 1, as the fields of the register do; the write below subtracts 1.
    const std::pair<int, QByteArray> valores[] = {{1, marca},   {2, "MP-4200 TH FI II"}, {5, numECF},
                                                  {12, decPreco}, {13, decQtd},         {14, versao},
                                                  {20, "01.00"}};
    // A position beyond the requested length is left out. With 19 fields the command set's version
    // in field 20 disappears while all the others keep their places.
    for (const auto& [n, v] : valores)
        if (n <= campos)
            f[n - 1] = v;
    return f.join('|') + '|';
}

// The order of the members matters. The owner needs the folder for its port file, and the driver
// needs both the owner and the script, so they are built in that order and destroyed in reverse.
struct Bancada {
    Bancada() : dono(dir.filePath(QStringLiteral("ecf.txt"))), ecf(&dono, roteiro)
    {
        dono.driver = &ecf;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        // The program folder is a setting of the whole process. Pointing it at the temporary
        // folder keeps the memory file that the driver names out of the real one, and the
        // destructor clears it again for the next test.
        plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
    }
    ~Bancada() { plat::DefinirPastaPrograma(QString()); }
    // Returns a copy, so a list taken before a further command does not grow with it.
    QStringList enviados() const { return roteiro.enviados; }

    QTemporaryDir dir;
    Roteiro roteiro;
    DonoECFTeste dono;
    EscECFRoteirizada ecf;
};

// Activation derives its settings from the identification register alone. The maker is recognised
// in any case and with text after it, as "Bematech" and "Daruma Automacao" show. The 20 footer
// lines of Bematech start at firmware 01.00.02; version 01.00.01 keeps 8. Decimals that are no
// number leave the defaults 2 and 3, and values above 3 are limited to 3.
TEST(EscECFDriver, AtivacaoPorMarca)
{
    const struct {
        const char* nome;
        QByteArray registro;
        int maxLinhasBuffer, rodape, colunas, pagina;
        bool controlePorta;
        int decPreco, decQtd;
    } casos[] = {
        {"bematech", Registro150("BEMATECH"), 5, 20, 48, 1252, true, 2, 3},
        {"bematech firmware anterior", Registro150("BEMATECH", "1", "01.00.01"), 5, 8, 48, 1252, true, 2, 3},
        {"bematech firmware posterior", Registro150("Bematech", "1", "1.0.10"), 5, 20, 48, 1252, true, 2, 3},
        {"epson", Registro150("EPSON"), 0, 8, 57, 850, true, 2, 3},
        {"daruma", Registro150("Daruma Automacao"), 0, 8, 48, 1252, false, 2, 3},
        {"outro fabricante", Registro150("ELGIN"), 0, 8, 48, 1252, true, 2, 3},
        {"decimais sem numero", Registro150("ELGIN", "1", "1", "x", "y"), 0, 8, 48, 1252, true, 2, 3},
        {"decimais acima de 3", Registro150("ELGIN", "1", "1", "4", "5"), 0, 8, 48, 1252, true, 3, 3},
    };
    for (const auto& c : casos) {
        Bancada b;
        // Turned on beforehand so that the Daruma row proves activation turns it off, and the
        // other rows prove it is left alone.
        b.ecf.SetControlePorta(true);
        b.roteiro.registros["15|0"] = c.registro;
        b.ecf.Ativar();
        EXPECT_TRUE(b.ecf.Ativo()) << c.nome;
        EXPECT_EQ(b.ecf.MaxLinhasBuffer(), c.maxLinhasBuffer) << c.nome;
        EXPECT_EQ(b.ecf.NumMaxLinhasRodape(), c.rodape) << c.nome;
        EXPECT_EQ(b.ecf.Colunas(), c.colunas) << c.nome;
        EXPECT_EQ(b.ecf.PaginaDeCodigo(), c.pagina) << c.nome;
        EXPECT_EQ(b.ecf.ControlePorta(), c.controlePorta) << c.nome;
        EXPECT_EQ(b.ecf.DecimaisPreco(), c.decPreco) << c.nome;
        EXPECT_EQ(b.ecf.DecimaisQtd(), c.decQtd) << c.nome;
        EXPECT_EQ(b.ecf.GetSubModeloECF(), QStringLiteral("MP-4200 TH FI II")) << c.nome;
        // The identification must be the first thing asked, since every maker-dependent choice
        // rests on it.
        EXPECT_EQ(b.enviados().value(0), QStringLiteral("26 15|0")) << c.nome;
        b.ecf.Desativar();
    }
}

TEST(EscECFDriver, AtivacaoGuardaIdentificacaoENomeDaMemoria)
{
    // The number is trimmed, padded to three digits and cut to its first three: "1" gives 001, "
    // 12 " gives 012 and "1234" gives 123. Two printers whose numbers share the first three digits
    // would therefore get the same file name.
    const std::pair<QByteArray, QString> nomes[] = {
        {"1", QStringLiteral("VOZaECFEscECF001.txt")},
        {"1234", QStringLiteral("VOZaECFEscECF123.txt")},
        {" 12 ", QStringLiteral("VOZaECFEscECF012.txt")},
    };
    for (const auto& [numECF, nome] : nomes) {
        Bancada b;
        b.roteiro.registros["15|0"] = Registro150("EPSON", numECF, "02.01");
        b.ecf.Ativar();
        EXPECT_EQ(b.ecf.ArqMemoria(), b.dir.path() + QLatin1Char('/') + nome);
        // The getter returns the number as the printer sent it, blanks included; only the file
        // name uses the trimmed form.
        EXPECT_EQ(b.ecf.GetNumECF(), QString::fromLatin1(numECF));
        EXPECT_EQ(b.ecf.GetNumVersao(), QStringLiteral("02.01"));
    }
    Bancada b;
    // A name set before activation is kept, so the name derived from the printer's number applies
    // only when none was given.
    b.ecf.SetNomeArqMemoria(b.dir.filePath(QStringLiteral("minha.txt")));
    b.roteiro.registros["15|0"] = Registro150("EPSON");
    b.ecf.Ativar();
    EXPECT_EQ(b.ecf.ArqMemoria(), b.dir.filePath(QStringLiteral("minha.txt")));
}

TEST(EscECFDriver, AtivacaoRecusadaDesativa)
{
    {
        Bancada b;
        try {
            // The script has no "15|0", so the reply is empty. That must end in this exception and
            // message and leave the driver inactive.
            b.ecf.Ativar();
            ADD_FAILURE() << "activated";
        } catch (const EVOZaECFNaoInicializado& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Erro inicializando a impressora EscECF"));
        }
        EXPECT_FALSE(b.ecf.Ativo());
    }
    {
        // Nineteen fields: the command set's version is missing.
        Bancada b;
        b.roteiro.registros["15|0"] = Registro150("BEMATECH", "1", "01.00.02", "2", "3", 19);
        EXPECT_THROW(b.ecf.Ativar(), EVOZaECFErro);
        // The exception alone is not enough: a driver left active after a failed activation would
        // let later calls run without a known maker.
        EXPECT_FALSE(b.ecf.Ativo());
    }
}

TEST(EscECFDriver, EstadoDoDriver)
{
    Bancada b;
    // Before activation the state is answered from memory. The empty list of commands below shows
    // that the port is not touched.
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
    EXPECT_TRUE(b.enviados().isEmpty());

    b.ecf.Ligar(QStringLiteral("DARUMA"));
    b.roteiro.registros["16|5"] = "0|";
    b.roteiro.fabricante = 0x20;
    EXPECT_EQ(b.ecf.GetEstado(), estRequerZ);
    EXPECT_EQ(b.enviados(), QStringList{QStringLiteral("26 16|5")});

    b.roteiro.registros["16|5"] = "10|";
    // The maker byte is still 0x20 from the step above. During a sale it has no say, and the
    // payment flag turns code 10 into estPagamento.
    b.ecf.EmPagamento(true);
    EXPECT_EQ(b.ecf.GetEstado(), estPagamento);
}

TEST(EscECFDriver, LeiturasDosRegistros)
{
    Bancada b;
    b.ecf.Ligar(QStringLiteral("ELGIN"));
    // Many replies repeat the register's own index in front, so "4|000321|" carries its value in
    // the second field; the serial number, the CNPJ and the header lines come without it. A getter
    // must know which form its register has.
    b.roteiro.registros = {
        {"1|4", "4|000321|"},  {"1|5", "5|000042|"}, {"1|3", "3|7|"},   {"1|15", "15|1450|"},
        {"4|1", "1|123456789|"}, {"4|2", "2|150000|"}, {"4|3", "3|250|"}, {"7|21", "21|1|"},
        {"15|4", "BE091010100011223344|"}, {"15|8", "12345678000199|"},
        {"15|15", "LOJA"}, {"15|16", "RUA"}, {"15|17", "CIDADE"},
        {"9|0", "20122026143005V"}, {"8|0", "19122026|0|000100|"}
    };
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("000321"));
    EXPECT_EQ(b.ecf.GetNumCCF(), QStringLiteral("000042"));
    EXPECT_EQ(b.ecf.GetNumReducoesZRestantes(), QStringLiteral("1450"));
    // Amounts arrive in cents: 123456789 is 1234567.89, and the change total of 1 further down is
    // 0.01.
    EXPECT_EQ(b.ecf.GetGrandeTotal(), d(u"1234567.89"));
    EXPECT_EQ(b.ecf.GetVendaBruta(), d(u"1500"));
    EXPECT_EQ(b.ecf.GetTotalCancelamentos(), d(u"2.5"));
    EXPECT_EQ(b.ecf.GetTotalTroco(), d(u"0.01"));
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("BE091010100011223344"));
    EXPECT_EQ(b.ecf.GetCNPJ(), QStringLiteral("12345678000199"));
    EXPECT_EQ(b.ecf.GetCliche(), QByteArray("LOJA\r\nRUA\r\nCIDADE"));
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5)));
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
    // One register serves two getters: the date is the first field of "8|0" and the first COO of
    // the day the third.
    EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(QDate(2026, 12, 19), QTime(0, 0)));
    EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("000100"));
    EXPECT_TRUE(b.ecf.GetParamDescontoISSQN());
    EXPECT_EQ(b.ecf.GetUsuarioAtual(), QStringLiteral("1"));

    // A register without "|" is asked with index 0.
    b.roteiro.enviados.clear();
    b.ecf.GetDataHora();
    EXPECT_EQ(b.enviados(), QStringList{QStringLiteral("26 9|0")});

    // The restart counter is read once per activation.
    b.roteiro.enviados.clear();
    EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("7"));
    EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("7"));
    // Two calls, one command: the second answer comes from the value kept by the first. A change
    // of the counter in the printer is therefore not seen until the next activation.
    EXPECT_EQ(b.enviados().size(), 1);

    // A counter beyond the reply's fields is the list's index error.
    b.roteiro.registros["1|2"] = "2|";
    EXPECT_THROW(b.ecf.GetNumGNF(), EVOZaECFErro);
}

TEST(EscECFDriver, LeiturasPorMarca)
{
    const struct {
        const char* marca;
        std::map<QString, QByteArray> registros;
        const char* loja;
        TVOZaECFTipoDocumento ultimo;
    } casos[] = {
        {"BEMATECH", {{"99|5", "5|0007|"}}, "0007", docNenhum},
        {"EPSON", {{"99|15", "a|b|c|d|e|f|g|h|i|0042|"}, {"99|09", "24|"}}, "0042", docCNF},
        {"DARUMA", {{"200|129", "0099"}}, "0099", docNenhum},
        {"ELGIN", {}, "", docNenhum},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.ecf.Ligar(QString::fromLatin1(c.marca));
        b.roteiro.registros = c.registros;
        EXPECT_EQ(b.ecf.GetNumLoja(), QString::fromLatin1(c.loja)) << c.marca;
        // Only the Epson script has a document register. Its "24" goes through the mapping checked
        // in TipoDocumentoEpson and gives docCNF.
        if (QByteArray(c.marca) == "EPSON") {
            EXPECT_EQ(b.ecf.GetTipoUltimoDocumento(), c.ultimo);
        }
    }

    // The last item: Epson from its register, the others from the answer memory.
    Bancada epson;
    epson.ecf.Ligar(QStringLiteral("EPSON"));
    epson.roteiro.registros["99|03"] = "12|";
    EXPECT_EQ(epson.ecf.GetNumUltItem(), 12);
    // A field that is no number counts as item 0 instead of raising an error.
    epson.roteiro.registros["99|03"] = "x|";
    EXPECT_EQ(epson.ecf.GetNumUltItem(), 0);
    Bancada outra;
    outra.ecf.Ligar(QStringLiteral("BEMATECH"));
    EXPECT_EQ(outra.ecf.GetNumUltItem(), 0);
    // The item number is kept by the driver as a named answer of its last command, so for the
    // other makers nothing is asked from the printer.
    outra.ecf.RespostasComando()->AddField(QStringLiteral("NumUltItem"), QStringLiteral("3"));
    EXPECT_EQ(outra.ecf.GetNumUltItem(), 3);
    EXPECT_TRUE(outra.enviados().isEmpty());
}

// The operator is sent only when it differs from the one the printer reports in its maker's
// register; a register that does not read counts as no operator; makers without one are always told
// a name that is not empty.
TEST(EscECFDriver, OperadorLidoPorMarcaAntesDeEnviar)
{
    // Longer than the 20 characters the driver sends, so the cut can be seen in the command.
    const QString longo(25, u'B');
    const struct {
        const char* nome;
        const char* marca;
        // Bematech reports the name in the third field of "99|05", after the index and the store
        // number. For Epson and Daruma the whole reply is the name.
        std::map<QString, QByteArray> registros;
        bool registroFalha;
        QString operador;
        QStringList enviados;
    } casos[] = {
        {"Bematech, the same", "BEMATECH", {{"99|05", "5|0001|ANA|"}}, false, QStringLiteral("ANA"), {"26 99|05"}},
        {"Bematech, another, cut to 20", "BEMATECH", {{"99|05", "5|0001|ANA|"}}, false, longo,
         {"26 99|05", QStringLiteral("154 ") + longo.left(20)}},
        {"Bematech, register short of its field", "BEMATECH", {{"99|05", "5|0001|"}}, false, QStringLiteral("ANA"),
         {"26 99|05", "154 ANA"}},
        {"Bematech, register refused", "BEMATECH", {}, true, QStringLiteral("ANA"), {"26 99|05", "154 ANA"}},
        {"Bematech, none reported and none given", "BEMATECH", {{"99|05", "5|0001||"}}, false, QString(), {"26 99|05"}},
        {"Epson, the same", "EPSON", {{"99|17", "ANA"}}, false, QStringLiteral("ANA"), {"26 99|17"}},
        {"Epson, another", "EPSON", {{"99|17", "ANA"}}, false, QStringLiteral("JOSE"), {"26 99|17", "154 JOSE"}},
        {"Daruma, the same", "DARUMA", {{"130|0", "MARIA"}}, false, QStringLiteral("MARIA"), {"26 130|0"}},
        {"Daruma, another", "DARUMA", {{"130|0", "MARIA"}}, false, QStringLiteral("JOSE"), {"26 130|0", "154 JOSE"}},
        {"another maker, a name", "ELGIN", {}, false, QStringLiteral("ANA"), {"154 ANA"}},
        {"another maker, no name", "ELGIN", {}, false, QString(), {}},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.ecf.Ligar(QString::fromLatin1(c.marca));
        b.roteiro.registros = c.registros;
        // CAT 2 with reason 1 makes the read throw. IdentificaOperador must absorb this and still
        // send the name, because the read only serves to save a command.
        if (c.registroFalha)
            b.roteiro.erros[QStringLiteral("99|05")] = {2, 1};
        b.ecf.IdentificaOperador(c.operador);
        // The whole list is compared, which also fixes the order, the read before command 154, and
        // shows that nothing is sent when the names match.
        EXPECT_EQ(b.enviados(), c.enviados) << c.nome;
    }
}

TEST(EscECFDriver, NumeroDoCupomEPoucoPapel)
{
    Bancada b;
    b.ecf.Ligar(QStringLiteral("ELGIN"));
    b.roteiro.registros["1|1"] = "1|000123|";
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000123"));
    // The reply must begin with the index that was asked. This one begins with 2, so it is not
    // accepted as the answer to "1|1"; the driver asks five times in all and then returns an empty
    // number.
    b.roteiro.registros["1|1"] = "2|000123|";
    b.roteiro.enviados.clear();
    EXPECT_EQ(b.ecf.GetNumCupom(), QString());
    EXPECT_EQ(b.enviados().size(), 5);

    // The comparison is on text: an empty reply and exactly "0" mean enough paper, and anything
    // else here, even "00", means little paper.
    const std::pair<const char*, bool> papel[] = {{"1", true}, {"00", true}, {"0", false}, {"", false}};
    for (const auto& [texto, pouco] : papel) {
        b.roteiro.registros["16|2"] = texto;
        EXPECT_EQ(b.ecf.GetPoucoPapel(), pouco) << texto;
    }
    b.roteiro.registros["16|1"] = "0";
    EXPECT_FALSE(b.ecf.GetGavetaAberta());
    b.roteiro.registros["16|1"] = "1";
    EXPECT_TRUE(b.ecf.GetGavetaAberta());
}

TEST(EscECFDriver, SubtotalETotalPagoDaMemoria)
{
    // A numeric TotalPago is used as it stands. Otherwise the paid amount is the subtotal less
    // TotalAPagar: 100 less 40 gives 60. An amount due of 0, or none at all, gives 0 and not the
    // full 100. The text "x" counts as missing, so 100 less 25 gives 75.
    const struct {
        const char* subtotal;
        const char* pago;
        const char* aPagar;
        const char16_t* esperado;
    } casos[] = {
        {"100.00", "30.00", "", u"30"}, {"100.00", "", "40.00", u"60"}, {"100.00", "", "0", u"0"},
        {"100.00", "", "", u"0"},       {"100.00", "x", "25.00", u"75"},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.ecf.Ligar(QStringLiteral("ELGIN"));
        TVOZaInformacoes* m = b.ecf.RespostasComando();
        m->AddField(QStringLiteral("SubTotal"), QString::fromLatin1(c.subtotal));
        // An empty text in the table means the field is not added at all, so these rows test a
        // missing answer and not an empty one.
        if (*c.pago)
            m->AddField(QStringLiteral("TotalPago"), QString::fromLatin1(c.pago));
        if (*c.aPagar)
            m->AddField(QStringLiteral("TotalAPagar"), QString::fromLatin1(c.aPagar));
        EXPECT_EQ(b.ecf.GetSubtotal(), d(u"100"));
        EXPECT_EQ(b.ecf.GetTotalPago(), d(c.esperado)) << c.pago << "/" << c.aPagar;
    }
}

TEST(EscECFDriver, AliquotasCarregadasEProgramadas)
{
    Bancada b;
    b.ecf.Ligar(QStringLiteral("BEMATECH"));
    // Nine fields again, with the ninth starting a rate that never completes: the list must have
    // two entries.
    b.roteiro.registros["5|0"] = "01|T|1800|150000|02|S|05,00|1234|03|";
    b.ecf.CarregaAliquotas();
    ASSERT_EQ(b.ecf.Aliquotas()->Count(), 2);
    EXPECT_EQ((*b.ecf.Aliquotas())[1]->Indice, QStringLiteral("S02"));
    EXPECT_EQ((*b.ecf.Aliquotas())[1]->Tipo(), QLatin1Char('S'));
    EXPECT_EQ((*b.ecf.Aliquotas())[0]->Total, d(u"1500"));

    // The index T01 is no number: the new rate takes the count plus 1.
    b.roteiro.enviados.clear();
    b.ecf.ProgramaAliquota(d(u"7.5"), QLatin1Char('T'), QString());
    // Two rates are loaded, so the position is 3, and the table is read again after programming.
    // The script does not add the new rate, so the count is still 2 for the steps below.
    EXPECT_EQ(b.enviados(), (QStringList{QStringLiteral("81 3|T|0750"), QStringLiteral("26 5|0")}));
    b.roteiro.enviados.clear();
    b.ecf.ProgramaAliquota(d(u"12"), QLatin1Char('S'), QStringLiteral("9"));
    EXPECT_EQ(b.enviados().value(0), QStringLiteral("81 9|S|1200"));

    // Too wide a rate: refused, nothing sent.
    b.roteiro.enviados.clear();
    EXPECT_THROW(b.ecf.ProgramaAliquota(d(u"100"), QLatin1Char('T'), QString()), EVOZaECFCMDInvalido);
    // The width of the rate is checked before the command goes out, so a refusal cannot leave the
    // printer half programmed.
    EXPECT_TRUE(b.enviados().isEmpty());

    // "T1" is looked up as the printer names it, TT01: the rate T01.
    for (const char* nome : {"T1", "T01"}) {
        QString aliquota = QString::fromLatin1(nome);
        const TVOZaECFAliquota* achada = b.ecf.AchaICMSAliquota(aliquota);
        ASSERT_NE(achada, nullptr) << nome;
        EXPECT_EQ(achada->Indice, QStringLiteral("T01")) << nome;
    }
}

TEST(EscECFDriver, AliquotasComErro)
{
    // An Epson printer without rates answers CAT 2, reason 1: an empty list.
    Bancada epson;
    epson.ecf.Ligar(QStringLiteral("EPSON"));
    epson.roteiro.erros["5|0"] = {2, 1};
    epson.ecf.CarregaAliquotas();
    // The list must exist and be empty. A null list means the table has not been loaded, which is
    // a different condition.
    ASSERT_NE(epson.ecf.Aliquotas(), nullptr);
    EXPECT_EQ(epson.ecf.Aliquotas()->Count(), 0);

    // Each row differs from the tolerated case in one thing only: the maker, the reason or the
    // category. All three must still raise the error.
    const struct {
        const char* marca;
        quint8 cat, motivo;
    } recusas[] = {{"BEMATECH", 2, 1}, {"EPSON", 2, 2}, {"EPSON", 3, 1}};
    for (const auto& r : recusas) {
        Bancada b;
        b.ecf.Ligar(QString::fromLatin1(r.marca));
        b.roteiro.erros["5|0"] = {r.cat, r.motivo};
        EXPECT_THROW(b.ecf.CarregaAliquotas(), EVOZaECFErro) << r.marca;
    }
}

TEST(EscECFDriver, FormasRelatoriosEComprovantes)
{
    Bancada b;
    b.ecf.Ligar(QStringLiteral("ELGIN"));
    // Totals are matched to entries by the number of the index: "5" in register "7|0" reaches the
    // payment method "05", and "09", which has no method, is ignored. A count that is no number,
    // "x" in "2|0", becomes 0.
    b.roteiro.registros = {
        {"14|0", "01|Dinheiro|0|05|Cartao|1|"},
        {"7|0", "01|10000|5|2550|09|100|"},
        {"13|0", "01|Geral|02|Caixa|"},
        {"2|0", "01|3|02|x|"},
        {"12|0", "01|Sangria|02|Suprimento|"},
        {"3|0", "02|4|12345|"},
        {"6|0", "F1|1000|FS1|250|N1|100|I1|50|"},
    };
    // No table was loaded before this call, so reading the totals loads the payment methods first.
    b.ecf.LerTotaisFormaPagamento();
    const TVOZaECFFormasPagamento& fpg = *b.ecf.FormasPagamento();
    ASSERT_EQ(fpg.Count(), 2);
    EXPECT_FALSE(fpg[0]->PermiteVinculado);
    EXPECT_TRUE(fpg[1]->PermiteVinculado);
    EXPECT_EQ(fpg[0]->Total, d(u"100"));
    EXPECT_EQ(fpg[1]->Total, d(u"25.5"));

    b.ecf.LerTotaisRelatoriosGerenciais();
    EXPECT_EQ((*b.ecf.RelatoriosGerenciais())[0]->Contador, 3);
    EXPECT_EQ((*b.ecf.RelatoriosGerenciais())[1]->Contador, 0);

    b.ecf.LerTotaisComprovanteNaoFiscal();
    // Only entry 02 has counters in "3|0". Its fields are index, count and total in cents, so
    // 12345 gives 123.45.
    EXPECT_EQ((*b.ecf.ComprovantesNaoFiscais())[1]->Contador, 4);
    EXPECT_EQ((*b.ecf.ComprovantesNaoFiscais())[1]->Total, d(u"123.45"));

    EXPECT_EQ(b.ecf.GetTotalSubstituicaoTributaria(), d(u"10"));
    EXPECT_EQ(b.ecf.GetTotalSubstituicaoTributariaISSQN(), d(u"2.5"));
    EXPECT_EQ(b.ecf.GetTotalNaoTributado(), d(u"1"));
    EXPECT_EQ(b.ecf.GetTotalIsencao(), d(u"0.5"));
    EXPECT_EQ((*b.ecf.TotalizadoresNaoTributados())[1]->Tipo(), QLatin1Char('S'));

    // The positions follow the last index; the description comes back as the printer keeps it.
    const struct {
        const char* posicao;
        const char* enviado;
    } posicoes[] = {{"", "84 6|Credito a Vista|1"}, {"10", "84 10|Credito a Vista|1"}, {"x", "84 6|Credito a Vista|1"}};
    // The last index is 05 with only two entries, so the next position is 6 and not 3. Counting
    // the entries instead could land on a position already used.
    for (const auto& p : posicoes) {
        b.roteiro.enviados.clear();
        // A variable is needed because the description is passed back changed. The adjusted text
        // is exactly 15 characters long and so escapes the cut.
        QString descricao = QStringLiteral("Crédito à Vista");
        b.ecf.ProgramaFormaPagamento(descricao, true, QString::fromLatin1(p.posicao));
        EXPECT_EQ(descricao, QStringLiteral("Credito a Vista"));
        EXPECT_EQ(b.enviados(), (QStringList{QString::fromLatin1(p.enviado), QStringLiteral("26 14|0")})) << p.posicao;
    }

    b.roteiro.enviados.clear();
    QString rg = QStringLiteral("Relatório do Caixa Geral");
    b.ecf.ProgramaRelatorioGerencial(rg, QString());
    // The last report is 02, which gives position 3, and the description is cut after 15
    // characters.
    EXPECT_EQ(b.enviados().value(0), QStringLiteral("86 3|Relatorio do Ca"));

    // Only "-" gives the S of a withdrawal; any other sign, or none, is sent as E.
    const std::pair<const char*, const char*> tipos[] = {{"-", "S"}, {"+", "E"}, {"", "E"}};
    for (const auto& [tipo, letra] : tipos) {
        b.roteiro.enviados.clear();
        QString cnf = QStringLiteral("Sangria");
        b.ecf.ProgramaComprovanteNaoFiscal(cnf, QString::fromLatin1(tipo), QString());
        EXPECT_EQ(b.enviados().value(0), QStringLiteral("85 3|Sangria|") + QLatin1String(letra)) << tipo;
    }

    // The search text has an accent that the printer's "Cartao" lacks, and it must still be found,
    // since the printer keeps descriptions without accents.
    EXPECT_NE(b.ecf.AchaFPGDescricao(QStringLiteral("Cartão"), true, false, false), nullptr);
}

TEST(EscECFDriver, TabelaQueFalhaFicaAusente)
{
    Bancada b;
    b.ecf.Ligar(QStringLiteral("ELGIN"));
    b.roteiro.registros["14|0"] = "01|Dinheiro|0|";
    b.ecf.CarregaFormasPagamento();
    ASSERT_NE(b.ecf.FormasPagamento(), nullptr);
    // The entry in the register map stays, but the transport looks at errors first, so the next
    // read fails.
    b.roteiro.erros["14|0"] = {1, 1};
    EXPECT_THROW(b.ecf.CarregaFormasPagamento(), EVOZaECFErro);
    b.roteiro.erros.clear();
    // The old list is gone: the next use reads the table again.
    b.roteiro.registros["14|0"] = "02|Cheque|1|";
    b.roteiro.enviados.clear();
    b.ecf.LerTotaisFormaPagamento();
    // Reading the totals alone would send only "7|0". The "14|0" in front proves that the failed
    // load left no list behind.
    EXPECT_EQ(b.enviados(), (QStringList{QStringLiteral("26 14|0"), QStringLiteral("26 7|0")}));
    ASSERT_EQ(b.ecf.FormasPagamento()->Count(), 1);
    EXPECT_EQ((*b.ecf.FormasPagamento())[0]->Descricao, QStringLiteral("Cheque"));
}

}  // namespace

// --- the emulated printer's tables on the wire ---------------------------------------------------------
//
// The frames written by hand (SOH, SEQ, CMD, EXT, TBC low byte first, BRC, CHK the sum from SEQ); what
// the emulator answers for the driver's table registers, and the programming commands kept in its state
// file.

namespace tst_escecf_estado_emulador {

// With seq 1, cmd 26 and "5|" the bytes summed are 1, 26, 0, 2, 0, 53 and 124, which make 206, so
// the frame ends in 0xCE. SOH is added after the sum because it does not take part in it.
QByteArray Quadro(quint8 seq, quint8 cmd, const QByteArray& brc)
{
    QByteArray q;
    q.append(char(seq)).append(char(cmd)).append('\0').append(char(brc.size() & 0xFF)).append(char(brc.size() >> 8));
    q += brc;
    unsigned soma = 0;
    // The cast keeps bytes from 0x80 up positive where char is signed; only the low eight bits of
    // the sum are sent.
    for (const char c : q)
        soma += quint8(c);
    return '\x01' + q + char(quint8(soma));
}

struct Ponta : ecfteste::PontaECF {
    explicit Ponta(const QString& caminho) : PontaECF(caminho, B9600) {}
    // The reply's BRS (or, for a refusal, "CAT n/m") to a command run and polled with ENQ 0.
    QByteArray pedir(quint8 seq, quint8 cmd, const QByteArray& brc)
    {
        enviar(Quadro(seq, cmd, brc));
        // The command must first be acknowledged by exactly one byte 0x06. Anything else, silence
        // for 1500 ms included, ends the exchange with a text that no expected reply matches.
        if (lerAte([](const QByteArray& r) { return !r.isEmpty(); }, 1500) != QByteArray(1, '\x06'))
            return "sem ACK";
        // The length is given because the second byte is zero; taken as a plain C string the array
        // would end after the first byte.
        enviar(QByteArray("\x05\x00", 2));
        const QByteArray r = lerAte(
            [](const QByteArray& r) {
                // A reply has 11 bytes before its data and one checksum after it. Bytes 9 and 10
                // hold the data length, low byte first, so they may be read only once 12 bytes
                // have arrived. Two data bytes make a reply of 14.
                return r.size() >= 12 && r.size() >= 12 + (quint8(r.at(9)) | (quint8(r.at(10)) << 8));
            },
            1500);
        if (r.size() < 12)
            return "curta";
        // A category other than 0 is a refusal. It is returned as text so that the step tables can
        // hold data and refusals in one column.
        if (r.at(4) != 0)
            return "CAT " + QByteArray::number(int(r.at(4))) + "/" + QByteArray::number(int(r.at(5)));
        return r.mid(11, r.size() - 12);
    }
};

TEST(EmuladorEscECFEstado, TabelasProgramadasELidas)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("estado.txt"));
    {
        ecfteste::EmuladorEscECF emu(9, arquivo, "BEMATECH");
        // Appears in the reply to register "5|" as 1500, the 15.00 in cents, beside the rate
        // programmed at position 1.
        emu.estado().totais[QStringLiteral("01")] = d(u"15");
        Ponta p(emu.caminho());
        // The steps depend on their order: each register read shows what the commands above it
        // left. After a refusal the next read must not contain the refused entry, as with receipt
        // 2, whose type X is neither S nor E.
        const struct {
            quint8 cmd;
            const char* brc;
            const char* esperado;
        } passos[] = {
            {81, "1|T|1800|", ""},
            {81, "2|S|0500|", ""},
            {81, "2|T|0700|", "CAT 5/2"},  // the position is taken
            {81, "3|T|18|", "CAT 5/2"},    // not 4 digits
            {26, "5|", "01|T|1800|1500|02|S|0500|0|"},
            {84, "1|Dinheiro|0|", ""},
            {84, "2|Cartao|1|", ""},
            {26, "14|", "01|Dinheiro|0|02|Cartao|1|"},
            {26, "7|", "01|0|02|0|"},
            {86, "1|Geral|", ""},
            {26, "13|", "01|Geral|"},
            {26, "2|", "01|0|"},
            {85, "1|Sangria|S|", ""},
            {85, "2|Taxa|X|", "CAT 5/2"},
            {26, "12|", "01|Sangria|"},
            {26, "3|", "01|0|0|"},
            {26, "6|0|", "F1|0|I1|0|N1|0|FS1|0|IS1|0|NS1|0|"},
            {26, "16|4|", "0|"},
        };
        quint8 seq = 1;
        for (const auto& passo : passos)
            EXPECT_EQ(p.pedir(seq++, passo.cmd, passo.brc), QByteArray(passo.esperado)) << passo.brc;
    }
    // Everything programmed is in the state file, once; an emulator started again reads it back.
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    ASSERT_EQ(e.aliquotas.size(), 2);
    // The entries are keyed by the position programmed, counting from 1, not by a list index from
    // 0.
    EXPECT_EQ(e.aliquotas[1].valor, d(u"18"));
    EXPECT_TRUE(e.aliquotas[2].iss);
    ASSERT_EQ(e.formasPagamento.size(), 2);
    EXPECT_TRUE(e.formasPagamento[2].vinculado);
    EXPECT_EQ(e.relatorios.size(), 1);
    EXPECT_EQ(e.naoFiscais.size(), 1);
}

// The driver through the whole serial link on the emulated printer of each maker: activation with the
// maker's settings, the state, the counters, and a payment method programmed into the state file.
TEST(EmuladorEscECFEstado, DriverNoEmuladorPorMarca)
{
    const struct {
        const char* marca;
        int colunas, rodape;
        bool controlePorta;
    } casos[] = {{"BEMATECH", 48, 20, true}, {"EPSON", 57, 8, true}, {"DARUMA", 48, 8, false}, {"ELGIN", 48, 8, true}};
    for (const auto& c : casos) {
        ecfteste::PortasCOMIsoladas portas;
        QTemporaryDir dir;
        plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
        testsupport::RelogioSemPausas relogio;
        // The clock is a global pointer to a local object, so it must be set back to null at the
        // end of the pass, before the object goes away.
        plat::DefinirRelogio(&relogio);
        const QString arquivo = dir.filePath(QStringLiteral("estado.txt"));
        {
            ecfteste::EmuladorEscECF emu(9, arquivo, c.marca);
            emu.estado().CCF = 42;
            // The initial entry sits at position 1, so the method programmed later without a
            // position must take 2.
            emu.estado().formasPagamento[1] = {QStringLiteral("Dinheiro"), d(u"12.5"), false};
            DonoECFTeste dono(QStringLiteral("COM9"));
            dono.device()->LinhasModemAtivas = true;
            TVOZaECFEscECF ecf(&dono);
            dono.driver = &ecf;
            ecf.SetTimeOut(2);
            ecf.SetIntervaloAposComando(0);
            ecf.SetControlePorta(true);
            // From here on the frames, acknowledgements and polls are the real ones; only the
            // printer is emulated.
            ecf.Ativar();
            EXPECT_EQ(ecf.MarcaECF(), QString::fromLatin1(c.marca));
            EXPECT_EQ(ecf.Colunas(), c.colunas) << c.marca;
            EXPECT_EQ(ecf.NumMaxLinhasRodape(), c.rodape) << c.marca;
            EXPECT_EQ(ecf.ControlePorta(), c.controlePorta) << c.marca;
            EXPECT_EQ(ecf.GetNumECF(), QStringLiteral("001"));
            EXPECT_EQ(ecf.ArqMemoria(), dir.path() + QStringLiteral("/VOZaECFEscECF001.txt"));
            EXPECT_EQ(ecf.GetEstado(), estLivre) << c.marca;
            // The counter set as 42 arrives as six digits with leading zeros.
            EXPECT_EQ(ecf.GetNumCCF(), QStringLiteral("000042"));
            ecf.LerTotaisFormaPagamento();
            EXPECT_EQ((*ecf.FormasPagamento())[0]->Total, d(u"12.5"));
            QString descricao = QStringLiteral("Cartão");
            ecf.ProgramaFormaPagamento(descricao, true, QString());
            // ProgramaFormaPagamento loads the table again from the printer, so the second entry
            // is one the emulator has really stored.
            ASSERT_EQ(ecf.FormasPagamento()->Count(), 2) << c.marca;
            EXPECT_EQ((*ecf.FormasPagamento())[1]->Indice, QStringLiteral("02"));
            ecf.Desativar();
        }
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo);
        // Looked up by position 2 in the saved state. The accent was removed before sending, so it
        // must be missing in the file too.
        EXPECT_EQ(e.formasPagamento.value(2).descricao, QStringLiteral("Cartao")) << c.marca;
        EXPECT_EQ(e.formasPagamento.size(), 2);
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
    }
}

// The program's clock with every pause passing at once, the port's polls for a modem line among them:
// the off-line waits end without the test waiting them.
class RelogioSemEsperas : public plat::IRelogio {
public:
    RelogioSemEsperas() { m_decorrido.start(); }
    // Time is the start plus the real time elapsed plus all the pauses skipped. Real time must go
    // on counting, or a loop that polls without pausing would never reach its limit.
    QDateTime agora() const override { return m_inicio.addMSecs(m_decorrido.elapsed() + m_saltado); }
    // A negative pause counts as none, so the clock cannot go back. The sum is atomic, so pauses
    // from more than one thread are not lost.
    void esperar(int ms) override { m_saltado += qMax(ms, 0); }

private:
    QDateTime m_inicio = QDateTime::currentDateTime();
    QElapsedTimer m_decorrido;
    std::atomic<qint64> m_saltado{0};
};

// A printer off line under the handshake set may only lack the modem lines its cable does not carry:
// activation tries DTR/DSR, then none, and the line keeps the last one set. The pseudo-terminal
// carries no modem lines unless the port is told they are on.
TEST(EmuladorEscECFEstado, AtivacaoTentaDTRDSREDepoisNenhum)
{
    // The handshake already in use is not tried again, so starting on DTR/DSR leaves only hsNenhum
    // to try. With the modem lines on, or with a handshake that needs none, the first attempt
    // succeeds and the list stays empty.
    const struct {
        const char* nome;
        TVOZaHandShake inicial;
        bool linhasModem;
        QStringList tentados;
        TVOZaHandShake final;
        bool rtsCts, xonXoff;
    } casos[] = {
        {"rts/cts sem linhas", hsRTS_CTS, false, {QStringLiteral("hsDTR_DSR"), QStringLiteral("hsNenhum")}, hsNenhum,
         false, false},
        {"dtr/dsr sem linhas", hsDTR_DSR, false, {QStringLiteral("hsNenhum")}, hsNenhum, false, false},
        {"dtr/dsr com linhas", hsDTR_DSR, true, {}, hsDTR_DSR, false, false},
        {"rts/cts com linhas", hsRTS_CTS, true, {}, hsRTS_CTS, true, false},
        {"xon/xoff", hsXON_XOFF, false, {}, hsXON_XOFF, false, true},
        {"nenhum", hsNenhum, false, {}, hsNenhum, false, false},
    };
    for (const auto& c : casos) {
        ecfteste::PortasCOMIsoladas portas;
        QTemporaryDir dir;
        plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
        RelogioSemEsperas relogio;
        plat::DefinirRelogio(&relogio);
        ecfteste::EmuladorEscECF emu(9, QString(), "EPSON");
        DonoECFTeste dono(QStringLiteral("COM9"));
        dono.device()->LinhasModemAtivas = c.linhasModem;
        TVOZaECFEscECF ecf(&dono);
        dono.driver = &ecf;
        // The driver starts on DTR/DSR; the user may have set another.
        dono.device()->SetHandShake(c.inicial);
        dono.device()->ArqLOG = dir.filePath(QStringLiteral("porta.log"));
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        EXPECT_TRUE(ecf.Ativo()) << c.nome;
        EXPECT_EQ(dono.device()->HandShake(), c.final) << c.nome;
        // Read from the emulator's end of the line, which shows that the handshake found was
        // applied to the port and not only noted in the device.
        const ecfteste::LinhaSerial linha = emu.linha();
        EXPECT_EQ(linha.rtsCts, c.rtsCts) << c.nome;
        EXPECT_EQ(linha.xonXoff, c.xonXoff) << c.nome;
        // The order tried, from the port's own log.
        QFile log(dono.device()->ArqLOG);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.nome;
        QStringList tentados;
        const QByteArray marca("SetHandShake(");
        for (const QByteArray& l : log.readAll().split('\n')) {
            // The name is what stands between the parentheses. For "SetHandShake(hsNenhum)" at
            // column 0 it begins at column 13 and the bracket closes at 21, which gives 8
            // characters.
            const int i = l.indexOf(marca);
            if (i >= 0)
                tentados << QString::fromLatin1(l.mid(i + marca.size(), l.indexOf(')', i) - i - marca.size()));
        }
        EXPECT_EQ(tentados, c.tentados) << c.nome;
        // The printer answered on the handshake found.
        EXPECT_EQ(ecf.MarcaECF(), QStringLiteral("EPSON")) << c.nome;
        ecf.Desativar();
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
    }
}

// The state through the real replies: the Daruma flag byte, the Z flag of register "8", the blocking
// of "16|4" and the Epson register "99|21", as the emulated printer gives them for its state.
TEST(EmuladorEscECFEstado, EstadoPorMarcaNoEmulador)
{
    // The emulated state and the expected one are equal in every row: each maker signals it in its
    // own way, and the driver must arrive back at the same state.
    const struct {
        const char* marca;
        TVOZaECFEstado estadoEmulado;
        TVOZaECFEstado esperado;
    } casos[] = {
        {"DARUMA", estBloqueada, estBloqueada}, {"DARUMA", estRequerZ, estRequerZ},
        {"EPSON", estRequerZ, estRequerZ},      {"EPSON", estBloqueada, estBloqueada},
        {"BEMATECH", estRequerZ, estRequerZ},   {"ELGIN", estRequerZ, estRequerZ},
        {"ELGIN", estVenda, estVenda},
    };
    for (const auto& c : casos) {
        ecfteste::PortasCOMIsoladas portas;
        testsupport::RelogioSemPausas relogio;
        plat::DefinirRelogio(&relogio);
        QTemporaryDir dir;
        plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
        ecfteste::EmuladorEscECF emu(9, QString(), c.marca);
        DonoECFTeste dono(QStringLiteral("COM9"));
        dono.device()->LinhasModemAtivas = true;
        TVOZaECFEscECF ecf(&dono);
        dono.driver = &ecf;
        ecf.SetTimeOut(2);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        // Changed only after activation, so that the driver starts on an idle printer and the
        // state query alone meets the new condition.
        emu.estado().estado = c.estadoEmulado;
        EXPECT_EQ(ecf.GetEstado(), c.esperado) << c.marca << " " << int(c.estadoEmulado);
        ecf.Desativar();
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
    }
}

}  // namespace tst_escecf_estado_emulador

namespace tst_escecf_estado_emulador {

// The driver's own Z on the emulated printer of a maker, then its read-out of that reduction: the
// CRZ the printer counts, the day's totals and the rate's total as the text of the last Z gives them, and
// the grand total with the day's 110,00 added by the reduction.
TEST(EmuladorEscECFEstado, ReducaoZDoDriverLidaNoTexto)
{
    for (const char* marca : {"DARUMA", "EPSON"}) {
        ecfteste::PortasCOMIsoladas portas;
        testsupport::RelogioSemPausas relogio;
        plat::DefinirRelogio(&relogio);
        QTemporaryDir dir;
        plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
        ecfteste::EmuladorEscECF emu(9, dir.filePath(QStringLiteral("estado.txt")), marca);
        auto& e = emu.estado();
        // One below the expected result: the reduction itself must count to 12, both in the
        // emulator and in what the driver reads back.
        e.CRZ = 11;
        e.aliquotas[1] = {d(u"18"), false};
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(23, 10, 5));
        e.diaMovimento = QDate(2026, 12, 19);
        // The day's figures agree with each other: 100 at the rate plus 10 under substitution make
        // 110, the same as the gross 111.50 less the 1.50 discount. Change one and the others,
        // with the expected texts below, must follow.
        e.totais[QStringLiteral("01")] = d(u"100");
        e.totais[QStringLiteral("F1")] = d(u"10");
        e.vendaBruta = d(u"111.5");
        e.descontos = d(u"1.5");
        // The reduction adds the net 110 of the day: 2345.67 becomes the 2455.67 expected below.
        e.grandeTotal = d(u"2345.67");
        DonoECFTeste dono(QStringLiteral("COM9"));
        dono.device()->LinhasModemAtivas = true;
        TVOZaECFEscECF ecf(&dono);
        dono.driver = &ecf;
        ecf.SetTimeOut(2);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        // A null date leaves the movement date to the printer, whose day was set above.
        ecf.ReducaoZ(QDateTime());
        EXPECT_EQ(emu.estado().CRZ, 12) << marca;
        EXPECT_EQ(ecf.GetNumCRZ().toInt(), 12) << marca;

        const QStringList linhas = ecf.GetDadosUltimaReducaoZ().split(QStringLiteral("\r\n"));
        // Whole lines are compared, so the format counts as well: six digits for the counter, a
        // two-digit year, a decimal comma, and a rate named by its index, type and four digits, as
        // in 01T1800.
        for (const char* l : {"NumCRZ = 000012", "DataMovimento = 19/12/26", "VendaBruta = 111,50",
                              "TotalDescontos = 1,50", "GrandeTotal = 2455,67", "01T1800 = 100,00", "TotalSubstituicaoTributaria = 10,00"})
            EXPECT_TRUE(linhas.contains(QString::fromLatin1(l))) << marca << ": " << l << "\n"
                                                                  << linhas.join(QLatin1Char('\n')).toStdString();
        ecf.Desativar();
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
    }
}

}  // namespace tst_escecf_estado_emulador
