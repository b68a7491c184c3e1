// The Bematech driver's receipt, state and Z operations.
//
// The first part reads the commands the operations hand to the exchange, on a driver whose
// exchange is a recording (the frame and the wire are the protocol's tests): each sale form's
// fields, the extended item, the closing text, the cancellation's first steps, the state rules and
// the last Z's two layouts, with the printer's answers written here in packed BCD as the printer
// sends them. The second part runs whole receipts on the emulated printer over a pseudo-terminal.
#include "DonoECFTeste.h"
#include "DriverComTabelas.h"
#include "EmuladorBematech.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>
#include <ParPty.h>
#include <VOZaDevice.h>
#include <VOZaECFBematech.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFTabelas.h>

#include <TextoAnsi.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorBematech;
using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using plat::Decimal;

namespace {

Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

// Decimal digits as packed BCD, two a byte.
QByteArray bcd(const QByteArray& digitos)
{
    QByteArray r;
    for (int i = 0; i + 1 < digitos.size(); i += 2)
        r += char(((digitos[i] - '0') << 4) | (digitos[i + 1] - '0'));
    return r;
}

FalhaECF invalido(const QString& texto)
{
    return {QStringLiteral("EVOZaECFCMDInvalido"), texto};
}

// The driver with its exchange recorded: each command with what it asked for its reply, answered
// from the registers and replies set by the test. A command in `recusados` fails with that ST1.
class BematechGravado : public ecfteste::DriverComTabelas<TVOZaECFBematech> {
public:
    struct Enviado {
        QByteArray cmd;
        int bytesResp = 0;
        int timeOut = 0;
        bool aguarda = false;
    };

    using DriverComTabelas::DriverComTabelas;

    // The printer: its protocol, whether it keeps a detail memory, thermal, its version.
    void impressora(bool protocoloMFD, bool mfd, bool termica = false, const char* versao = "0200")
    {
        fs25MFD = protocoloMFD;
        fpMFD = mfd;
        fpTermica = termica;
        fsNumVersao = QString::fromLatin1(versao);
        fpAtivo = true;
    }

    // What was sent, register reads left out.
    std::vector<QByteArray> comandos() const
    {
        std::vector<QByteArray> r;
        for (const Enviado& e : enviados)
            if (!e.cmd.startsWith('#'))
                r.push_back(e.cmd);
        return r;
    }

    std::vector<Enviado> enviados;
    std::map<int, QByteArray> registros;
    std::map<QByteArray, QByteArray> respostas;
    std::map<QByteArray, int> recusados;

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override
    {
        enviados.push_back({cmd, fsBytesResp, TimeOut(), fsAguardaImpressao});
        const auto fim = qScopeGuard([this] {
            fsBytesResp = 0;
            fsAguardaImpressao = false;
        });
        fsST1 = fsST2 = 0;
        if (cmd.startsWith('#')) {
            const auto r = registros.find(static_cast<unsigned char>(cmd.at(1)));
            if (r == registros.end())
                throw EVOZaECFSemResposta(QStringLiteral("registrador %1 sem resposta").arg(int(quint8(cmd.at(1)))));
            return r->second;
        }
        for (const auto& [inicio, st1] : recusados)
            if (cmd.startsWith(inicio)) {
                fsST1 = st1;
                throw EVOZaECFSemResposta(QStringLiteral("recusado"));
            }
        for (const auto& [inicio, resposta] : respostas)
            if (cmd.startsWith(inicio))
                return resposta;
        return {};
    }
};

// The driver on a pseudo-terminal that answers nothing: the exchange is the recording above.
struct Bancada {
    Bancada() : dono(QStringLiteral("COM9")), ecf(&dono)
    {
        TVOZaDevice::DefinirCaminhoCOM(9, pty.caminho);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
    }
    ecfteste::PortasCOMIsoladas portas;
    testsupport::ParPty pty;
    DonoECFTeste dono;
    BematechGravado ecf;
};

// --- the sale -----------------------------------------------------------------------------------------

struct Venda {
    const char* caso;
    bool protocoloMFD, mfd, arredondaItemMFD;
    const char* versao;
    const char* codigo;
    const char* descricao;  // as the component hands it over: already the printer's page-850 bytes
    const char* qtd;
    const char* preco;
    const char* valorAjuste;
    const char* tipo;      // "%" or "$"
    const char* desconto;  // "D" or "A"
    const char* unidade;
    char arredonda;  // register 28: 1 rounds, 0 truncates
    std::vector<QByteArray> esperado;
};

QByteArray nul(const char* t)
{
    return QByteArray(t) + '\0';
}

TEST(BematechCupom, CamposDaVendaEmCadaForma)
{
    const QByteArray C13 = "789          ";  // "789" in 13
    const QByteArray desc29 = "ARROZ                        ";
    // "AÇÚCAR MARACUJÁ" in page 850, its last byte one the program's page reads as a blank
    const char* const acucar = "A\x80\xE9" "CAR MARACUJ\xB5";
    const char* const acucarMinusculo = "a\x87\xA3" "car maracuj\xA0";
    const Venda casos[] = {
        // the old sale: whole and fractional quantities, two or three decimals in the price
        {"C inteira", false, false, false, "0200", "789", "ARROZ", "2", "1.50", "0", "%", "D", "UN", 1,
         {"\x09" + C13 + desc29 + "01" + "0002" + "00000150" + "0000"}},
        {"C fracionaria", false, false, false, "0200", "789", "ARROZ", "2.5", "1.50", "0", "%", "D", "", 1,
         {"\x09" + C13 + desc29 + "01" + "0002500" + "00000150" + "0000"}},
        {"C tres casas", false, false, false, "0200", "789", "ARROZ", "1", "1.505", "0", "%", "D", "", 1,
         {"8" + C13 + desc29 + "01" + "0001" + "00001505" + "0000"}},
        {"C desconto %", false, false, false, "0200", "789", "ARROZ", "1", "4.00", "10", "%", "D", "", 1,
         {"\x09" + C13 + desc29 + "01" + "0001" + "00000400" + "1000"}},
        {"C desconto em valor", false, false, false, "0200", "789", "ARROZ", "1", "4.00", "0.50", "$", "D", "", 1,
         {"\x09" + C13 + desc29 + "01" + "0001" + "00000400" + "00000050"}},
        // from version 300 the unit goes first (and a blank one does not)
        {"C versao 300", false, false, false, "0310", "789", "ARROZ", "1", "4.00", "0", "%", "D", "KG", 1,
         {">3KG", "\x09" + C13 + desc29 + "01" + "0001" + "00000400" + "0000"}},
        {"C versao 300 sem unidade", false, false, false, "0310", "789", "ARROZ", "1", "4.00", "0", "%", "D", " ",
         1, {"\x09" + C13 + desc29 + "01" + "0001" + "00000400" + "0000"}},
        // an addition takes the sale with unit and addition, also on an old printer
        {"B acrescimo", false, false, false, "0200", " 789 ", "ARROZ", "2", "1.50", "1.00", "$", "A", "UN", 1,
         {"?01" "000001500" "0002000" "0000000000" "0000000100" "01" "00000000000000000000" "UN" + nul("789") +
          nul("ARROZ")}},
        // in the FS protocol; a percentage of the item's total, rounded or truncated as the printer does
        {"B % arredonda", true, false, false, "0200", "789", "ARROZ", "1", "3.33", "15", "%", "D", "UN", 1,
         {"?01" "000003330" "0001000" "0000000050" "0000000000" "01" "00000000000000000000" "UN" + nul("789") +
          nul("ARROZ")}},
        {"B % trunca", true, false, false, "0200", "789", "ARROZ", "1", "3.33", "15", "%", "D", "UN", 0,
         {"?01" "000003330" "0001000" "0000000049" "0000000000" "01" "00000000000000000000" "UN" + nul("789") +
          nul("ARROZ")}},
        {"B 10% de 33,333", true, false, false, "0200", "789", "ARROZ", "1", "33.333", "10", "%", "D", "UN", 1,
         {"?01" "000033333" "0001000" "0000000333" "0000000000" "01" "00000000000000000000" "UN" + nul("789") +
          nul("ARROZ")}},
        // the rounding sale of a printer with a detail memory
        {"A", true, true, true, "0200", "789", "ARROZ", "2.5", "1.505", "0", "%", "D", "UN", 1,
         {">I789           01UN" "0002500" "00001505" + nul("0000") + nul("0000") + nul("ARROZ")}},
        {"A desconto %", true, true, true, "0200", "789", "ARROZ", "1", "4.00", "10", "%", "D", "UN", 1,
         {">I789           01UN" "0001000" "00004000" + nul("1000") + nul("0000") + nul("ARROZ")}},
        {"A acrescimo em valor", true, true, true, "0200", "789", "ARROZ", "1", "4.00", "1.00", "$", "A", "UN", 1,
         {">I789           01UN" "0001000" "00004000" + nul("0000") + nul("00000100") + nul("ARROZ")}},
        // a description the component put into the printer's page goes out byte for byte in each form
        {"C acentos", false, false, false, "0200", "789", acucar, "1", "4.00", "0", "%", "D", "", 1,
         {"\x09" + C13 + QByteArray(acucar).leftJustified(29, ' ') + "01" + "0001" + "00000400" + "0000"}},
        {"B acentos", true, false, false, "0200", "789", acucarMinusculo, "1", "4.00", "0", "%", "D", "UN", 1,
         {"?01" "000004000" "0001000" "0000000000" "0000000000" "01" "00000000000000000000" "UN" + nul("789") +
          nul(acucarMinusculo)}},
        {"A acentos", true, true, true, "0200", "789", acucarMinusculo, "1", "4.00", "0", "%", "D", "UN", 1,
         {">I789           01UN" "0001000" "00004000" + nul("0000") + nul("0000") + nul(acucarMinusculo)}},
    };
    for (const Venda& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.impressora(c.protocoloMFD, c.mfd, false, c.versao);
        b.ecf.SetArredondaItemMFD(c.arredondaItemMFD);
        b.ecf.registros[28] = QByteArray(1, c.arredonda);
        b.ecf.VendeItem(QString::fromLatin1(c.codigo), plat::AnsiParaTexto(c.descricao), QStringLiteral("01"),
                        d(c.qtd), d(c.preco), d(c.valorAjuste), QString::fromLatin1(c.unidade),
                        QString::fromLatin1(c.tipo), QString::fromLatin1(c.desconto), 3);
        const std::vector<QByteArray> enviados = b.ecf.comandos();
        ASSERT_EQ(enviados.size(), c.esperado.size());
        for (size_t i = 0; i < enviados.size(); ++i)
            EXPECT_BYTES(enviados[i], c.esperado[i]);
        // only the rounding sale leaves the setting on
        EXPECT_EQ(b.ecf.ArredondaItemMFD(), c.esperado.front().startsWith(">I"));
    }
}

TEST(BematechCupom, DescricaoGrandeDaVersao300)
{
    const QString longa = QStringLiteral("ARROZ AGULHINHA TIPO 1 PACOTE 5 KG");
    for (const char* versao : {"0310", "0200"}) {
        SCOPED_TRACE(versao);
        Bancada b;
        b.ecf.impressora(false, false, false, versao);
        b.ecf.SetDescricaoGrande(true);
        b.ecf.VendeItem(QStringLiteral("1"), longa, QStringLiteral("FF"), d("1"), d("1.00"), d("0"), QString(),
                        QStringLiteral("%"), QStringLiteral("D"), 1);
        const std::vector<QByteArray> enviados = b.ecf.comandos();
        if (QByteArray(versao) == "0310") {
            ASSERT_EQ(enviados.size(), 2u);
            EXPECT_BYTES(enviados[0], ">4" + longa.toLatin1());
        } else {
            ASSERT_EQ(enviados.size(), 1u);
        }
        // the item itself always carries the first 29 characters
        EXPECT_BYTES(enviados.back().mid(14, 29), longa.left(29).toLatin1());
    }
}

TEST(BematechCupom, VendaArredondadaQueAImpressoraNaoConheceVaiPelaFormaAntiga)
{
    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.SetArredondaItemMFD(true);
    b.ecf.recusados[">I"] = 0x04;  // "Comando inexistente"
    b.ecf.VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("01"), d("1"), d("2.00"), d("0"),
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 1);
    const std::vector<QByteArray> enviados = b.ecf.comandos();
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_TRUE(enviados[0].startsWith(">I789           "));
    EXPECT_BYTES(enviados[1], "?01" "000002000" "0001000" "0000000000" "0000000000" "01" "00000000000000000000"
                              "UN" + nul("789") + nul("ARROZ"));
    EXPECT_FALSE(b.ecf.ArredondaItemMFD());

    // the code is the driver's to put into the printer's page, once in the second sale as in the first
    Bancada acento;
    acento.ecf.impressora(true, true);
    acento.ecf.SetArredondaItemMFD(true);
    acento.ecf.recusados[">I"] = 0x04;
    acento.ecf.VendeItem(QStringLiteral("PÃO"), plat::AnsiParaTexto("P\xC7O"), QStringLiteral("01"), d("1"),
                         d("2.00"), d("0"), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 1);
    const std::vector<QByteArray> duas = acento.ecf.comandos();
    ASSERT_EQ(duas.size(), 2u);
    EXPECT_TRUE(duas[0].startsWith(">IP\xC7O           01"));
    EXPECT_BYTES(duas[1], "?01" "000002000" "0001000" "0000000000" "0000000000" "01" "00000000000000000000"
                          "UN" + nul("P\xC7O") + nul("P\xC7O"));

    // any other refusal is the sale's failure, with nothing sold the other way
    Bancada outra;
    outra.ecf.impressora(true, true);
    outra.ecf.SetArredondaItemMFD(true);
    outra.ecf.recusados[">I"] = 0x01;
    EXPECT_EQ(falhaDe([&] {
                  outra.ecf.VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("01"), d("1"),
                                      d("2.00"), d("0"), QStringLiteral("UN"), QStringLiteral("%"),
                                      QStringLiteral("D"), 1);
              }).classe,
              QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(outra.ecf.comandos().size(), 1u);
    EXPECT_TRUE(outra.ecf.ArredondaItemMFD());
}

// A value that does not fit its field is refused whole: a price cut to its first digits would be
// another price on the receipt.
TEST(BematechCupom, ValorQueNaoCabeNoCampoNadaEnvia)
{
    const QString excede4 = QStringLiteral("Valor excede o tamanho do campo (4 dígitos).");
    const struct {
        const char* caso;
        bool protocoloMFD, mfd, arredondaItemMFD;
        const char* qtd;
        const char* preco;
        const char* valor;
        const char* tipo;
        const char* desconto;
        QString erro;
    } casos[] = {
        {"quantidade acima de 9999", false, false, false, "10000", "1.00", "0", "%", "D",
         QStringLiteral("Quantidade deve ser inferior a 9999.")},
        {"quantidade acima de 9999 na forma A", true, true, true, "9999.5", "1.00", "0", "%", "D",
         QStringLiteral("Quantidade deve ser inferior a 9999.")},
        {"preco de 100.000,00 na forma A", true, true, true, "1", "100000.00", "0", "%", "D",
         QStringLiteral("Valor excede o tamanho do campo (8 dígitos).")},
        {"desconto de 100% na forma A", true, true, true, "1", "5.00", "100", "%", "D", excede4},
        {"desconto de 100% na forma antiga", false, false, false, "1", "5.00", "100", "%", "D", excede4},
        {"preco de 1.000.000,00 na forma antiga", false, false, false, "1", "1000000.00", "0", "%", "D",
         QStringLiteral("Valor excede o tamanho do campo (8 dígitos).")},
        {"preco de 1.000.000,00 na forma B", true, false, false, "1", "1000000.00", "0", "$", "D",
         QStringLiteral("Valor excede o tamanho do campo (9 dígitos).")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.impressora(c.protocoloMFD, c.mfd, false, "0310");
        b.ecf.SetArredondaItemMFD(c.arredondaItemMFD);
        EXPECT_EQ(falhaDe([&] {
                      b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("ITEM"), QStringLiteral("01"), d(c.qtd),
                                      d(c.preco), d(c.valor), QStringLiteral("UN"), QString::fromLatin1(c.tipo),
                                      QString::fromLatin1(c.desconto), 1);
                  }),
                  invalido(c.erro));
        EXPECT_TRUE(b.ecf.enviados.empty());
    }

    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.registros[12] = bcd("0003");
    EXPECT_EQ(falhaDe([&] {
                  b.ecf.DescontoAcrescimoItemAnterior(d("100"), QStringLiteral("D"), QStringLiteral("%"), 2);
              }),
              invalido(excede4));
    EXPECT_TRUE(b.ecf.enviados.empty());
}

TEST(BematechCupom, ItemComOsCamposFiscais)
{
    TVOZaECFClass::TVOZaECFItemEx i;
    i.Codigo = QStringLiteral("789");
    i.EAN13 = QStringLiteral("7891234567895");
    // the description as the component hands it over, in the printer's page; the additional text as
    // the program has it, for the driver to encode
    i.Descricao = plat::AnsiParaTexto("CAF\x90 SOL\xE9VEL");
    i.InformacaoAdicional = QStringLiteral("Safra de verão");
    i.AliquotaICMS = QStringLiteral("01");
    i.Unidade = QStringLiteral("PC");
    i.Qtd = d("2.5");
    i.CasasDecimaisQtde = 3;
    i.ValorUnitario = d("7.99");
    i.CasasDecimaisValor = 2;
    i.ArredondaTrunca = QLatin1Char('A');
    i.TipoDescontoAcrescimo = QStringLiteral("$");
    i.ValorDescontoAcrescimo = d("0.50");
    i.DescontoAcrescimo = QStringLiteral("D");
    i.NCM = QStringLiteral("09012100");
    i.CFOP = QStringLiteral("5102");
    i.CST_ICMS = QStringLiteral("00");
    i.CSOSN = QStringLiteral("102");
    i.CodigoIBGE = QStringLiteral(" 355030 ");
    i.TotalDosTributos = d("3.21");
    i.AliquotaPIS = d("1.65");
    i.CST_PIS = QStringLiteral("01");
    i.CST_COFINS = QStringLiteral("01");
    i.CEST = QStringLiteral("03.001.00");

    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.registros[12] = bcd("0004");
    b.ecf.VendeItemEx(i);
    const std::vector<QByteArray> enviados = b.ecf.comandos();
    ASSERT_EQ(enviados.size(), 2u);
    const QByteArray& c = enviados[0];
    // the code and the 45 fields, without separators (single-digit origin and modalities)
    EXPECT_EQ(c.size(), 1 + 522);
    EXPECT_EQ(c.at(0), char(10));
    EXPECT_BYTES(c.mid(1, 14 + 13), "789           7891234567895");
    EXPECT_BYTES(c.mid(28, 120), QByteArray("CAF\x90 SOL\xE9VEL").leftJustified(120, ' '));
    EXPECT_BYTES(c.mid(211, 80), QByteArray("Safra de ver\xC6o").leftJustified(80, ' '));
    EXPECT_BYTES(c.mid(148, 2 + 2 + 7 + 8 + 1 + 1 + 8), "01PC" "0002500" "00000799" "A$" "00000050");
    EXPECT_BYTES(c.mid(177, 8 + 4 + 2 + 1 + 3), "090121005102000102");
    EXPECT_BYTES(c.mid(291, 1 + 7), "D0355030");
    // the last fields: total of the taxes, CST and rate of PIS
    EXPECT_BYTES(c.mid(383, 8 + 2 + 15 + 4), "00000321" "01" "000000000000000" "0165");
    // then the CEST of the item just sold
    EXPECT_BYTES(enviados[1], ">_C004" "0300100");

    // a CEST without digits sends no second command; a value too long sends nothing
    i.CEST = QStringLiteral("-");
    Bancada sem;
    sem.ecf.impressora(true, true);
    sem.ecf.VendeItemEx(i);
    EXPECT_EQ(sem.ecf.comandos().size(), 1u);
    i.TotalDosTributos = d("1000000.00");
    Bancada longo;
    longo.ecf.impressora(true, true);
    EXPECT_EQ(falhaDe([&] { longo.ecf.VendeItemEx(i); }),
              invalido(QStringLiteral("Valor excede o tamanho do campo (8 dígitos).")));
    i.TotalDosTributos = d("0");
    i.Qtd = d("10000");
    EXPECT_EQ(falhaDe([&] { longo.ecf.VendeItemEx(i); }),
              invalido(QStringLiteral("Quantidade deve ser inferior a 9999.")));
    EXPECT_TRUE(longo.ecf.enviados.empty());
}

TEST(BematechCupom, AjustesDeItemSoNoProtocoloFS)
{
    Bancada velha;
    velha.ecf.impressora(false, false);
    velha.ecf.DescontoAcrescimoItemAnterior(d("1.00"), QStringLiteral("D"), QStringLiteral("$"), 0);
    velha.ecf.CancelaDescontoAcrescimoItem(0, QStringLiteral("A"));
    EXPECT_TRUE(velha.ecf.enviados.empty());
    velha.ecf.CancelaItemVendido(12);
    ASSERT_EQ(velha.ecf.comandos().size(), 1u);
    EXPECT_BYTES(velha.ecf.comandos()[0], "\x1F" "0012");

    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.registros[12] = bcd("0007");
    b.ecf.DescontoAcrescimoItemAnterior(d("1.25"), QStringLiteral("x"), QStringLiteral("$"), 0);
    b.ecf.DescontoAcrescimoItemAnterior(d("5"), QStringLiteral("A"), QStringLiteral("%"), 3);
    b.ecf.CancelaDescontoAcrescimoItem(0, QStringLiteral("A"));
    const std::vector<QByteArray> enviados = b.ecf.comandos();
    ASSERT_EQ(enviados.size(), 3u);
    EXPECT_BYTES(enviados[0], "]D007" "00000125");
    EXPECT_BYTES(enviados[1], "]A003" "0500");
    EXPECT_BYTES(enviados[2], "rA007");
}

// --- subtotal, payments, closing ------------------------------------------------------------------------

TEST(BematechCupom, SubtotalPagamentosETotalPago)
{
    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.SubtotalizaCupom(d("-1.50"), "rodape");
    b.ecf.SubtotalizaCupom(d("0.25"), QByteArray());
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10.005"), QByteArray(90, 'x'), true, 3);
    b.ecf.EfetuaPagamento(QStringLiteral("02"), d("5.00"), "cartao", false, 0);
    const std::vector<QByteArray> enviados = b.ecf.comandos();
    ASSERT_EQ(enviados.size(), 4u);
    EXPECT_BYTES(enviados[0], " d" "00000000000150");
    EXPECT_BYTES(enviados[1], " a" "00000000000025");
    EXPECT_BYTES(enviados[2], "H01" "00000000001000" + QByteArray(80, 'x'));
    EXPECT_BYTES(enviados[3], "H02" "00000000000500" "cartao");
    // the printer's own figure when it has one, else what the payments added
    b.ecf.registros[22] = bcd("00000000001500");
    EXPECT_EQ(b.ecf.GetTotalPago(), d("15.00"));
    b.ecf.registros[22] = QByteArray();
    EXPECT_EQ(b.ecf.GetTotalPago(), d("15.00"));
}

TEST(BematechCupom, TextoDoFechamento)
{
    const struct {
        const char* caso;
        bool consumidor;  // identified but not sent at the opening
        const char* observacao;
        const char* operador;
        QByteArray esperado;
    } casos[] = {
        {"nada", false, "", "", "\n"},
        {"observacao sem LF", false, "Volte sempre", "", "Volte sempre\n"},
        {"observacao com LF", false, "Volte sempre\n", "", "Volte sempre\n"},
        {"operador", false, "Volte sempre", "Ana", "Volte sempre\nOperador: Ana\n"},
        {"so o operador", false, "", "Ana", "Operador: Ana\n"},
        // the consumer's name and address and the observation come in the printer's page already and go
        // out as they are; the operator's name is the driver's to encode
        {"consumidor", true, "At\x82 logo", "José",
         "CNPJ/CPF: 12345678909\nNome: Jo\xC6o\nEndereco: Pra\x87" "a 1\nAt\x82 logo\nOperador: Jos\x82\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.impressora(false, false);
        if (c.consumidor)
            b.ecf.consumidorNaoEnviado(QStringLiteral("12345678909"), plat::AnsiParaTexto("Jo\xC6o"),
                                       plat::AnsiParaTexto("Pra\x87" "a 1"));
        b.ecf.SetOperador(QString::fromUtf8(c.operador));
        b.ecf.FechaCupom(c.observacao, 0);
        ASSERT_EQ(b.ecf.enviados.size(), 1u);
        EXPECT_BYTES(b.ecf.enviados[0].cmd, "\"" + c.esperado);
        EXPECT_TRUE(b.ecf.enviados[0].aguarda);
        EXPECT_GE(b.ecf.enviados[0].timeOut, 15);
    }

    // a long text is cut to the printer's 492 characters, operator line and all
    Bancada b;
    b.ecf.impressora(false, false);
    b.ecf.SetOperador(QStringLiteral("Ana"));
    b.ecf.FechaCupom(QByteArray(500, 'o'), 0);
    EXPECT_BYTES(b.ecf.enviados[0].cmd, "\"" + QByteArray(492, 'o'));
}

TEST(BematechCupom, AberturaComConsumidor)
{
    const QByteArray doc = QByteArray("12345678909").leftJustified(29, ' ');
    for (bool fs : {true, false}) {
        SCOPED_TRACE(fs ? "FS" : "ESC");
        Bancada b;
        b.ecf.impressora(fs, fs);
        // name and address as the component keeps them, in the printer's page
        b.ecf.consumidorNaoEnviado(QStringLiteral("12345678909"), plat::AnsiParaTexto("Jo\xC6o"),
                                   plat::AnsiParaTexto("Pra\x87" "a A"));
        b.ecf.AbreCupom();
        ASSERT_EQ(b.ecf.enviados.size(), 1u);
        const QByteArray esperado = QByteArray(1, '\0') + doc +
                                    (fs ? QByteArray("Jo\xC6o").leftJustified(30, ' ') +
                                              QByteArray("Pra\x87" "a A").leftJustified(80, ' ')
                                        : QByteArray());
        EXPECT_BYTES(b.ecf.enviados[0].cmd, esperado);
        EXPECT_TRUE(b.ecf.enviados[0].aguarda);
        EXPECT_TRUE(b.ecf.Consumidor()->Enviado());
    }
    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.AbreCupom();
    EXPECT_BYTES(b.ecf.enviados[0].cmd, QByteArray(1, '\0'));
}

// --- cancellation ---------------------------------------------------------------------------------------

TEST(BematechCupom, CancelamentoDeCupomSemItensNaImpressoraAntiga)
{
    const QByteArray itemDeUmCentavo = "\x09" "00000        " "CUPOM SERA CANCELADO         " "NN" "0001"
                                       "00000001" "0000";
    const struct {
        const char* caso;
        bool fs;
        char flags17;
        char flags65;
        std::vector<QByteArray> esperado;
    } casos[] = {
        // the old printers close whatever report may be left open, too
        {"aberto", false, 0x01, 0, {itemDeUmCentavo, "\x0E", "\x15"}},
        {"livre", false, 0x00, 0, {"\x0E", "\x15"}},
        {"bit 5", false, 0x21, 0, {"\x0E", "\x15"}},
        {"FS", true, 0x01, 0, {"\x0E"}},
        {"FS bit 6", true, 0x01, 0x40, {"f", "\x0E"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.impressora(c.fs, c.fs, true);
        b.ecf.registros[17] = QByteArray(1, c.flags17);
        b.ecf.registros[65] = QByteArray(1, c.flags65);
        b.ecf.CancelaCupom(0);
        const std::vector<QByteArray> enviados = b.ecf.comandos();
        ASSERT_EQ(enviados.size(), c.esperado.size());
        for (size_t i = 0; i < enviados.size(); ++i)
            EXPECT_BYTES(enviados[i], c.esperado[i]);
        for (const auto& e : b.ecf.enviados)
            if (e.cmd == "\x0E") {
                EXPECT_TRUE(e.aguarda);
                EXPECT_GE(e.timeOut, 15);
            }
    }
}

// --- drawer, readings, Z, clock, ticket ---------------------------------------------------------------

TEST(BematechCupom, ComandosDaGavetaLeiturasZERelogio)
{
    const QDateTime quando(QDate(2026, 12, 19), QTime(23, 59, 58));
    const struct {
        const char* caso;
        bool mfd;
        std::function<void(BematechGravado&)> acao;
        std::vector<QByteArray> esperado;
        bool aguarda;
        int timeOut;
    } casos[] = {
        {"gaveta", true, [](BematechGravado& e) { e.AbreGaveta(); }, {"\x16" "d"}, false, 0},
        {"leitura X", true, [](BematechGravado& e) { e.LeituraX(); }, {"\x06"}, true, 20},
        {"leitura X antiga", false, [](BematechGravado& e) { e.LeituraX(); }, {"\x06"}, true, 40},
        {"Z", true, [](BematechGravado& e) { e.ReducaoZ(QDateTime()); }, {"\x05"}, true, 30},
        {"Z com hora", false, [&](BematechGravado& e) { e.ReducaoZ(quando); }, {"\x05" "191226235958"}, true, 40},
        // summer time changes only when it is not already as wanted (register 17, bit 2)
        {"verao ligar", true, [](BematechGravado& e) { e.MudaHorarioVerao(true); }, {"\x12"}, false, 0},
        {"verao ja desligado", true, [](BematechGravado& e) { e.MudaHorarioVerao(false); }, {}, false, 0},
        {"arredondar", true, [](BematechGravado& e) { e.MudaArredondamento(true); }, {"'\x01"}, false, 0},
        {"truncar", true, [](BematechGravado& e) { e.MudaArredondamento(false); }, {QByteArray("'\0", 2)}, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.impressora(c.mfd, c.mfd);
        b.ecf.registros[17] = QByteArray(1, '\0');
        c.acao(b.ecf);
        const std::vector<QByteArray> enviados = b.ecf.comandos();
        ASSERT_EQ(enviados.size(), c.esperado.size());
        for (size_t i = 0; i < enviados.size(); ++i)
            EXPECT_BYTES(enviados[i], c.esperado[i]);
        if (!enviados.empty()) {
            EXPECT_EQ(b.ecf.enviados.back().aguarda, c.aguarda);
            EXPECT_GE(b.ecf.enviados.back().timeOut, c.timeOut);
        }
    }
}

// The rounding mode is kept from its first reading; a change of it is read again, not taken from
// what was kept.
TEST(BematechCupom, ArredondamentoMudadoELidoDeNovo)
{
    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.registros[28] = QByteArray(1, '\1');
    EXPECT_TRUE(b.ecf.GetArredonda());
    EXPECT_TRUE(b.ecf.GetArredonda());
    EXPECT_EQ(b.ecf.enviados.size(), 1u);
    b.ecf.MudaArredondamento(false);
    b.ecf.registros[28] = QByteArray(1, '\0');
    EXPECT_FALSE(b.ecf.GetArredonda());
}

TEST(BematechCupom, BilheteDePassagem)
{
    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.AbreBilhetePassagem(QStringLiteral("Curitiba"), QStringLiteral("Joinville"), QStringLiteral("101"),
                              QStringLiteral("Centro"), QDateTime(QDate(2026, 12, 20), QTime(7, 30, 0)),
                              QStringLiteral("12"), QStringLiteral("3"), tbRodInterest, QStringLiteral("SC"),
                              QStringLiteral("1234567"), QStringLiteral("Maria"), QStringLiteral("Rua A"));
    ASSERT_EQ(b.ecf.enviados.size(), 1u);
    const QByteArray& c = b.ecf.enviados[0].cmd;
    EXPECT_EQ(c.size(), 1 + 402);
    EXPECT_BYTES(c.left(4 + 8), "%011Curitiba");
    EXPECT_BYTES(c.mid(4 + 40 * 5, 8), "Centro  ");
    EXPECT_BYTES(c.mid(4 + 40 * 6, 12 + 2 + 3 + 1 + 2), "201226073000" "12" "3  " "3" "SC");
    EXPECT_TRUE(b.ecf.enviados[0].aguarda);
    EXPECT_GE(b.ecf.enviados[0].timeOut, 10);

    Bancada outro;
    outro.ecf.impressora(true, true);
    EXPECT_EQ(falhaDe([&] {
                  outro.ecf.AbreBilhetePassagem({}, {}, {}, {}, QDateTime(), {}, {}, TVOZaECFTipoBilhete(9), {}, {},
                                                {}, {});
              }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Tipo de Bilhete de passagem desconhecido!")}));
    EXPECT_TRUE(outro.ecf.enviados.empty());
}

// --- state --------------------------------------------------------------------------------------------

TEST(BematechCupom, EstadoDaImpressora)
{
    const struct {
        const char* caso;
        bool termica;
        char flags17;
        char flags65;
        const char* movimento;  // ddmmyy
        const char* agora;      // ddmmyyhhnnss
        TVOZaECFEstado esperado;
    } casos[] = {
        {"livre", false, 0x00, 0, "191226", "191226220000", estLivre},
        {"sem movimento", false, 0x00, 0, "000000", "201226100000", estLivre},
        {"venda", false, 0x01, 0, "191226", "191226220000", estVenda},
        {"pagamento", false, 0x03, 0, "191226", "191226220000", estPagamento},
        // a day closed by its Z blocks before any date is looked at
        {"bloqueada", false, 0x08, 0, "191226", "211226100000", estBloqueada},
        // the night runs past midnight: the Z of yesterday is due from 03:00
        {"ontem 02:59", false, 0x00, 0, "191226", "201226025959", estLivre},
        {"ontem 03:00", false, 0x00, 0, "191226", "201226030000", estRequerZ},
        {"anteontem 01:00", false, 0x00, 0, "181226", "201226010000", estRequerZ},
        {"nao fiscal", true, 0x00, 0x01, "191226", "191226220000", estNaoFiscal},
        {"relatorio", true, 0x00, 0x04, "191226", "191226220000", estRelatorio},
        {"impacto sem registro 65", false, 0x00, 0x01, "191226", "191226220000", estLivre},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.impressora(true, true, c.termica);
        b.ecf.registros[17] = QByteArray(1, c.flags17);
        b.ecf.registros[65] = QByteArray(1, c.flags65);
        b.ecf.registros[27] = bcd(c.movimento);
        b.ecf.registros[23] = bcd(c.agora);
        EXPECT_EQ(b.ecf.GetEstado(), c.esperado);
    }
    Bancada b;
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
    EXPECT_TRUE(b.ecf.enviados.empty());
    // a thermal printer whose document flags do not come is taken by the flags and dates alone
    b.ecf.impressora(true, true, true);
    b.ecf.registros[17] = QByteArray(1, '\0');
    b.ecf.registros[27] = bcd("181226");
    b.ecf.registros[23] = bcd("191226100000");
    EXPECT_EQ(b.ecf.GetEstado(), estRequerZ);
}

// --- totals and counters ------------------------------------------------------------------------------

TEST(BematechCupom, TotalizadoresParciais)
{
    // 436 bytes: 14-digit values in packed BCD at their byte positions
    QByteArray parciais(436, '\0');
    auto poe = [&](int posicao, const char* digitos) { parciais.replace(posicao - 1, 7, bcd(digitos)); };
    poe(113, "00000000001234");
    poe(127, "00000000000099");
    poe(414, "00000000123456");
    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.respostas["W"] = parciais;
    EXPECT_EQ(b.ecf.GetTotalIsencao(), d("12.34"));
    EXPECT_EQ(b.ecf.GetTotalSubstituicaoTributaria(), d("0.99"));
    EXPECT_EQ(b.ecf.GetTotalAcrescimosOPNF(), d("1234.56"));
    EXPECT_EQ(b.ecf.GetTotalNaoTributado(), d("0"));
    ASSERT_EQ(b.ecf.enviados.size(), 1u);  // read once, then kept
    EXPECT_EQ(b.ecf.enviados[0].bytesResp, 436);
    // a payment keeps them; a sale changes the totals and they are read again
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("1"), QByteArray(), false, 0);
    b.ecf.GetTotalIsencao();
    EXPECT_EQ(b.ecf.enviados.size(), 2u);
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("01"), d("1"), d("1"), d("0"),
                    QString(), QStringLiteral("%"), QStringLiteral("D"), 1);
    b.ecf.GetTotalIsencao();
    EXPECT_EQ(b.ecf.enviados.size(), 4u);

    // the old printers' command is the ESC code itself, sent after its prefix
    Bancada velha;
    velha.ecf.impressora(false, false);
    velha.ecf.respostas[QByteArray("\x1B\x1B")] = QByteArray(219, '\0');
    velha.ecf.GetTotalNaoTributado();
    ASSERT_EQ(velha.ecf.enviados.size(), 1u);
    EXPECT_BYTES(velha.ecf.enviados[0].cmd, QByteArray("\x1B\x1B"));
    EXPECT_EQ(velha.ecf.enviados[0].bytesResp, 219);
    EXPECT_GE(velha.ecf.enviados[0].timeOut, 15);
}

TEST(BematechCupom, VendaBrutaENumCOOInicial)
{
    // 308 bytes: the grand total at the last Z in digits 3-20, its last COO in digits 569-574
    QByteArray digitos(616, '0');
    digitos.replace(2, 18, "000000000000150000");
    digitos.replace(568, 6, "000117");
    Bancada b;
    b.ecf.impressora(true, true);
    b.ecf.respostas[">7"] = bcd(digitos);
    b.ecf.respostas[QByteArray(1, char(30))] = bcd("000121");
    b.ecf.registros[3] = bcd("000000000000162345");
    b.ecf.registros[72] = bcd("000000000120");
    EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("000121"));
    EXPECT_EQ(b.ecf.GetVendaBruta(), d("123.45"));
    EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("000121"));
    // without register 72 the first COO comes from the last Z
    b.ecf.registros.erase(72);
    EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("118"));
    // a printer that refuses the reading: the whole grand total
    b.ecf.recusados[">7"] = 0x04;
    EXPECT_EQ(b.ecf.GetVendaBruta(), d("1623.45"));
}

// --- the last Z ---------------------------------------------------------------------------------------

QByteArray campo(long long n, int digitos)
{
    return QByteArray::number(n).rightJustified(digitos, '0');
}

TEST(BematechCupom, DadosDaUltimaReducaoZNasDuasFormas)
{
    {
        SCOPED_TRACE("detalhe (1242 digitos)");
        QByteArray z(1242, '0');
        auto poe = [&](int pos, const QByteArray& v) { z.replace(pos - 1, v.size(), v); };
        poe(3, campo(2, 4));      // CRO
        poe(7, campo(15, 4));     // CRZ
        poe(11, campo(4321, 6));  // COO
        poe(17, campo(12, 6));    // GNF
        poe(23, campo(400, 6));   // CCF
        poe(49 + 4, campo(3, 4));      // counter of totalizer 02
        poe(161 + 4, campo(5, 4));     // counter of the cash supply
        poe(169 + 4, campo(9, 4));     // counter of the second report
        poe(301, campo(9876543, 18));  // grand total
        poe(319, campo(10000, 14));    // rate 1
        poe(319 + 14, campo(2550, 14));  // rate 2
        poe(543, campo(111, 14));      // exempt
        poe(627, campo(50, 14));       // discounts ICMS
        poe(711 + 14, campo(777, 14));   // totalizer 02
        poe(1103 + 14, campo(3000, 14));  // supply
        poe(1237, "191226");
        Bancada b;
        b.ecf.impressora(true, true, true);
        for (const char* r : {"01", "02"}) {
            TVOZaECFAliquota* a = b.ecf.aliquotas().New();
            a->Indice = QString::fromLatin1(r);
            a->Aliquota = d(r[1] == '1' ? "18" : "12");
        }
        const char* indicesCNF[] = {"SA", "SU", "02", "29"};
        for (const char* i : indicesCNF)
            b.ecf.cnfs().New()->Indice = QString::fromLatin1(i);
        b.ecf.relatorios().New()->Indice = QStringLiteral("01");
        b.ecf.relatorios().New()->Indice = QStringLiteral("02");
        b.ecf.respostas["X"] = bcd(z);
        b.ecf.registros[26] = bcd("191226233000");
        b.ecf.GetDadosUltimaReducaoZ();
        const TVOZaECFDadosRZ& rz = *b.ecf.DadosReducaoZClass();
        EXPECT_EQ(rz.CRO, 2);
        EXPECT_EQ(rz.CRZ, 15);
        EXPECT_EQ(rz.COO, 4321);
        EXPECT_EQ(rz.GNF, 12);
        EXPECT_EQ(rz.CCF, 400);
        EXPECT_EQ(rz.ValorGrandeTotal, d("98765.43"));
        ASSERT_EQ(rz.TodasAliquotas.Count(), 2);
        EXPECT_EQ(rz.TodasAliquotas[0]->Total, d("100.00"));
        EXPECT_EQ(rz.TodasAliquotas[1]->Total, d("25.50"));
        EXPECT_EQ(rz.IsentoICMS, d("1.11"));
        EXPECT_EQ(rz.DescontoICMS, d("0.50"));
        ASSERT_EQ(rz.TotalizadoresNaoFiscais.Count(), 4);
        EXPECT_EQ(rz.TotalizadoresNaoFiscais[1]->Total, d("30.00"));  // SU
        EXPECT_EQ(rz.TotalizadoresNaoFiscais[1]->Contador, 5);
        EXPECT_EQ(rz.TotalizadoresNaoFiscais[2]->Total, d("7.77"));  // 02
        EXPECT_EQ(rz.TotalizadoresNaoFiscais[2]->Contador, 3);
        EXPECT_EQ(rz.TotalizadoresNaoFiscais[3]->Total, d("0"));  // 29: no entry
        ASSERT_EQ(rz.RelatorioGerencial.Count(), 2);
        EXPECT_EQ(rz.RelatorioGerencial[1]->Contador, 9);
        EXPECT_EQ(rz.DataDoMovimento().date(), QDate(2026, 12, 19));
        EXPECT_EQ(rz.DataHoraEmissao, QDateTime(QDate(2026, 12, 19), QTime(23, 30)));
        const std::vector<QByteArray> enviados = b.ecf.comandos();
        ASSERT_EQ(enviados.size(), 1u);
        EXPECT_EQ(b.ecf.enviados.back().bytesResp, 621);
    }
    {
        SCOPED_TRACE("antiga (616 digitos)");
        QByteArray z(616, '0');
        auto poe = [&](int pos, const QByteArray& v) { z.replace(pos - 1, v.size(), v); };
        poe(3, campo(500000, 18));  // grand total
        poe(21, campo(150, 14));    // cancellations
        poe(113, campo(4200, 14));  // rate 1
        poe(351, campo(80, 14));    // not taxed
        poe(379 + 14, campo(600, 14));  // second non-fiscal totalizer
        poe(569, campo(888, 6));
        poe(583, "181226");
        poe(589, campo(25, 14));  // additions
        Bancada b;
        b.ecf.impressora(false, false);
        b.ecf.aliquotas().New()->Indice = QStringLiteral("01");
        b.ecf.cnfs().New()->Indice = QStringLiteral("SA");
        b.ecf.cnfs().New()->Indice = QStringLiteral("SU");
        b.ecf.respostas[">7"] = bcd(z);
        b.ecf.registros[9] = bcd("0007");
        b.ecf.registros[10] = bcd("0002");
        const QString texto = b.ecf.GetDadosUltimaReducaoZ();
        const TVOZaECFDadosRZ& rz = *b.ecf.DadosReducaoZClass();
        EXPECT_EQ(rz.CRZ, 7);
        EXPECT_EQ(rz.CRO, 2);
        EXPECT_EQ(rz.COO, 888);
        EXPECT_EQ(rz.ValorGrandeTotal, d("5000.00"));
        EXPECT_EQ(rz.CancelamentoICMS, d("1.50"));
        EXPECT_EQ(rz.TodasAliquotas[0]->Total, d("42.00"));
        EXPECT_EQ(rz.NaoTributadoICMS, d("0.80"));
        EXPECT_EQ(rz.TotalizadoresNaoFiscais[1]->Total, d("6.00"));
        EXPECT_EQ(rz.AcrescimoICMS, d("0.25"));
        EXPECT_EQ(rz.DataDoMovimento().date(), QDate(2026, 12, 18));
        EXPECT_TRUE(texto.contains(QStringLiteral("5000,00")));

        // a movement date that is no date is an error, not a day
        z.replace(582, 6, "991399");
        b.ecf.respostas[">7"] = bcd(z);
        EXPECT_EQ(falhaDe([&] { b.ecf.GetDadosUltimaReducaoZ(); }).classe, QStringLiteral("EVOZaECFErro"));
    }
}


// --- on the emulated printer --------------------------------------------------------------------------

const QDate kHoje(2026, 12, 19);

// A printer with two ICMS rates and two payment methods, its clock standing at `agora`, and the
// driver activated on it.
struct BancadaEmulada {
    explicit BancadaEmulada(EmuladorBematech::Protocolo protocolo,
                            const QDateTime& agora = QDateTime(kHoje, QTime(14, 0)),
                            const std::function<void(EstadoFiscalEmulado&)>& preparar = {})
        : arquivo(preparado(dir, agora, preparar)), emu(11, protocolo, arquivo), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
    }
    static QString preparado(const QTemporaryDir& dir, const QDateTime& agora,
                             const std::function<void(EstadoFiscalEmulado&)>& preparar)
    {
        EstadoFiscalEmulado e;
        e.relogio = agora;
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), Decimal(), true};
        if (preparar)
            preparar(e);
        const QString arquivo = dir.filePath(QStringLiteral("bematech.estado"));
        e.gravar(arquivo);
        return arquivo;
    }
    EstadoFiscalEmulado gravado() const
    {
        EstadoFiscalEmulado e;
        e.carregar(arquivo);
        return e;
    }
    // The commands that came, without the status requests and register reads.
    QList<QByteArray> comandosDoCupom() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : emu.comandos())
            if (c.mid(1, 1) != "\x13" && c.mid(1, 1) != "#")
                r << c;
        return r;
    }

    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    QString arquivo;
    EmuladorBematech emu;
    DonoECFTeste dono;
    TVOZaECFBematech ecf;
};

TEST(BematechCupomEmulado, CupomInteiroNaImpressoraComDetalhe)
{
    BancadaEmulada b(EmuladorBematech::Protocolo::MFD);
    ASSERT_TRUE(b.ecf.MFD());
    ASSERT_TRUE(b.ecf.ProtocoloMFD());
    b.ecf.SetOperador(QStringLiteral("Ana"));
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("Maria"), QString());
    b.emu.limparQuadros();

    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("01"), d("2"), d("3.50"), d("0"),
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 1);
    b.ecf.VendeItem(QStringLiteral("2"), QStringLiteral("PAO"), QStringLiteral("01"), d("1"), d("4.99"), d("0.50"),
                    QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 1);
    b.ecf.VendeItem(QStringLiteral("3"), QStringLiteral("QUEIJO"), QStringLiteral("02"), d("0.5"), d("9.98"),
                    d("0"), QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"), 1);
    EXPECT_EQ(b.ecf.GetSubtotal(), d("16.48"));
    b.ecf.SubtotalizaCupom(d("-1.00"), QByteArray());
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10.00"), QByteArray(), false, 0);
    b.ecf.EfetuaPagamento(QStringLiteral("02"), d("5.48"), "Visa", true, 0);
    EXPECT_EQ(b.ecf.GetTotalPago(), d("15.48"));
    b.ecf.FechaCupom("Obrigado", 0);
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000001"));

    const QList<QByteArray> c = b.comandosDoCupom();
    ASSERT_GE(c.size(), 8);
    // the consumer went with the opening (name too, in this protocol), so the closing only adds the
    // operator's line
    EXPECT_BYTES(c[0], "\x1C" + QByteArray(1, '\0') + QByteArray("12345678909").leftJustified(29, ' ') +
                           QByteArray("Maria").leftJustified(30, ' '));
    EXPECT_BYTES(c[1], "\x1C?01" "000003500" "0002000" "0000000000" "0000000000" "01" "00000000000000000000"
                       "UN" + nul("1") + nul("CAFE"));
    const auto fechamento = std::find_if(c.begin(), c.end(), [](const QByteArray& x) { return x.startsWith("\x1C\""); });
    ASSERT_NE(fechamento, c.end());
    EXPECT_BYTES(*fechamento, "\x1C\"" "Obrigado\nOperador: Ana\n");

    // what the printer keeps: one receipt, the rates' totals after the subtotal's discount, the gross
    const EstadoFiscalEmulado e = b.gravado();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("10.79"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("4.69"));
    EXPECT_EQ(e.vendaBruta, d("16.98"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("5.48"));
    EXPECT_EQ(b.ecf.GetVendaBruta(), d("16.98"));
}

// At 9,600 baud the status poll after each printing command is still being answered when the next
// command goes out: every item must be sold once, and the receipt closes paid.
TEST(BematechCupomEmulado, NaVelocidadeDaLinhaCadaComandoVaiUmaVez)
{
    BancadaEmulada b(EmuladorBematech::Protocolo::MFD);
    b.ecf.SetTimeOut(5);
    b.emu.taxa(960);
    b.emu.limparQuadros();

    b.ecf.AbreCupom();
    for (int i = 1; i <= 3; ++i)
        b.ecf.VendeItem(QString::number(i), QStringLiteral("ITEM %1").arg(i), QStringLiteral("01"), d("1"), d("2.50"),
                        d("0"), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
    b.ecf.SubtotalizaCupom(d("0"), QByteArray());
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("7.50"), QByteArray(), false, 0);
    b.ecf.FechaCupom(QByteArray(), 0);

    const QList<QByteArray> c = b.comandosDoCupom();
    EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const QByteArray& x) { return x.startsWith("\x1C?"); }), 3);
    const EstadoFiscalEmulado e = b.gravado();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.vendaBruta, d("7.50"));
}

TEST(BematechCupomEmulado, CupomSemItensDaImpressoraAntigaCanceladoComItemDeUmCentavo)
{
    BancadaEmulada b(EmuladorBematech::Protocolo::Antigo);
    ASSERT_FALSE(b.ecf.ProtocoloMFD());
    ASSERT_FALSE(b.ecf.MFD());
    b.ecf.AbreCupom();
    b.emu.limparQuadros();
    b.ecf.CancelaCupom(0);

    const QList<QByteArray> c = b.comandosDoCupom();
    ASSERT_GE(c.size(), 2);
    EXPECT_BYTES(c[0], "\x1B\x09" "00000        " "CUPOM SERA CANCELADO         " "NN" "0001" "00000001" "0000");
    EXPECT_BYTES(c[1], "\x1B\x0E");
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    const EstadoFiscalEmulado e = b.gravado();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.cancelamentos, d("0.01"));
}

// The printer's own clock and day decide: a movement of yesterday asks for its Z only from 03:00,
// a day already reduced blocks.
TEST(BematechCupomEmulado, ReducaoZPendenteSoApartirDasTres)
{
    const QDate ontem = kHoje.addDays(-1);
    const struct {
        const char* caso;
        QDateTime agora;
        QDate movimento, ultimaZ;
        TVOZaECFEstado esperado;
    } casos[] = {
        {"movimento de hoje", QDateTime(kHoje, QTime(23, 0)), kHoje, QDate(), estLivre},
        {"ontem, 02:59", QDateTime(kHoje, QTime(2, 59, 59)), ontem, QDate(), estLivre},
        {"ontem, 03:00", QDateTime(kHoje, QTime(3, 0)), ontem, QDate(), estRequerZ},
        {"Z de hoje emitida", QDateTime(kHoje, QTime(10, 0)), QDate(), kHoje, estBloqueada},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        BancadaEmulada b(EmuladorBematech::Protocolo::MFD, c.agora, [&](EstadoFiscalEmulado& e) {
            e.diaMovimento = c.movimento;
            e.diaUltimaZ = c.ultimaZ;
        });
        EXPECT_EQ(b.ecf.GetEstado(), c.esperado);
    }
}

TEST(BematechCupomEmulado, DadosDaUltimaReducaoZNosDoisProtocolos)
{
    for (const auto protocolo : {EmuladorBematech::Protocolo::MFD, EmuladorBematech::Protocolo::Antigo}) {
        const bool mfd = protocolo == EmuladorBematech::Protocolo::MFD;
        SCOPED_TRACE(mfd ? "MFD" : "antiga");
        BancadaEmulada b(protocolo, QDateTime(kHoje, QTime(22, 0)),
                         [](EstadoFiscalEmulado& e) { e.grandeTotal = d("1000.00"); });
        b.ecf.AbreCupom();
        b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("01"), d("2"), d("3.50"), d("0"),
                        QString(), QStringLiteral("%"), QStringLiteral("D"), 1);
        b.ecf.VendeItem(QStringLiteral("2"), QStringLiteral("SUCO"), QStringLiteral("02"), d("1"), d("5.00"), d("0"),
                        QString(), QStringLiteral("%"), QStringLiteral("D"), 1);
        b.ecf.SubtotalizaCupom(d("0"), QByteArray());
        b.ecf.EfetuaPagamento(QStringLiteral("01"), d("12.00"), QByteArray(), false, 0);
        b.ecf.FechaCupom(QByteArray(), 0);
        b.ecf.ReducaoZ(QDateTime());
        EXPECT_EQ(b.ecf.GetEstado(), estBloqueada);

        const QString texto = b.ecf.GetDadosUltimaReducaoZ();
        const TVOZaECFDadosRZ& z = *b.ecf.DadosReducaoZClass();
        EXPECT_EQ(z.COO, 2);
        EXPECT_EQ(z.CRZ, 1);
        EXPECT_EQ(z.CRO, 1);
        EXPECT_EQ(z.ValorGrandeTotal, d("1012.00"));
        ASSERT_EQ(z.TodasAliquotas.Count(), 2);
        EXPECT_EQ(z.TodasAliquotas[0]->Aliquota, d("18.00"));
        EXPECT_EQ(z.TodasAliquotas[0]->Total, d("7.00"));
        EXPECT_EQ(z.TodasAliquotas[1]->Total, d("5.00"));
        EXPECT_EQ(z.DataDoMovimento().date(), kHoje);
        EXPECT_TRUE(texto.contains(QStringLiteral("1012,00"))) << texto.toStdString();
        // after the Z the day starts again: nothing sold since
        EXPECT_EQ(b.ecf.GetVendaBruta(), d("0"));
    }
}


// The partial totalizers of an old printer: its command code is the ESC prefix itself, so the frame
// carries ESC twice (STX, length 4, ESC, ESC, the sum 54).
TEST(BematechCupomEmulado, TotalizadoresParciaisDaImpressoraAntiga)
{
    BancadaEmulada b(EmuladorBematech::Protocolo::Antigo);
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("01"), d("2"), d("3.50"), d("0"),
                    QString(), QStringLiteral("%"), QStringLiteral("D"), 1);
    b.ecf.VendeItem(QStringLiteral("2"), QStringLiteral("AGUA"), QStringLiteral("NN"), d("1"), d("2.00"), d("0"),
                    QString(), QStringLiteral("%"), QStringLiteral("D"), 1);
    b.ecf.SubtotalizaCupom(d("0"), QByteArray());
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("9.00"), QByteArray(), false, 0);
    b.ecf.FechaCupom(QByteArray(), 0);
    b.emu.limparQuadros();
    EXPECT_EQ(b.ecf.GetTotalNaoTributado(), d("2.00"));
    EXPECT_EQ(b.ecf.TotalizadorParcial(1), d("7.00"));
    ASSERT_EQ(b.emu.quadros().size(), 1);
    EXPECT_BYTES(b.emu.quadros()[0], QByteArray("\x02\x04\x00\x1B\x1B\x36\x00", 7));
}


// A sale interrupted in the middle (the program fell, the line dropped) is cancelled by the recovery:
// the printer's pending command is ended, then the open receipt is cancelled.
TEST(BematechCupomEmulado, RecuperacaoCancelaOCupomDeixadoAberto)
{
    BancadaEmulada b(EmuladorBematech::Protocolo::MFD);
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("01"), d("2"), d("3.50"), d("0"),
                    QString(), QStringLiteral("%"), QStringLiteral("D"), 1);
    b.emu.limparQuadros();
    b.ecf.CorrigeEstadoErro(false);
    const QList<QByteArray> c = b.comandosDoCupom();
    ASSERT_GE(c.size(), 2);
    EXPECT_BYTES(c[0], "\x1C" "F");
    EXPECT_BYTES(c[1], "\x1C\x0E");
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    EXPECT_EQ(b.gravado().cancelamentos, d("7.00"));
}


// A firmware without the rounding sale refuses it with "Comando inexistente": the item goes the
// other way once, and the receipt holds it once.
TEST(BematechCupomEmulado, VendaArredondadaRecusadaVendeUmaVezSo)
{
    BancadaEmulada b(EmuladorBematech::Protocolo::MFD);
    b.ecf.SetArredondaItemMFD(true);
    b.ecf.AbreCupom();
    b.emu.falharComando(">I", ecfteste::FalhaBematech::status(0x04, 0, 1));
    b.emu.limparQuadros();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("01"), d("2"), d("3.50"), d("0"),
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 1);
    const QList<QByteArray> c = b.comandosDoCupom();
    ASSERT_EQ(c.size(), 2);
    EXPECT_TRUE(c[0].startsWith("\x1C>I"));
    EXPECT_TRUE(c[1].startsWith("\x1C?01"));
    EXPECT_FALSE(b.ecf.ArredondaItemMFD());
    EXPECT_EQ(b.ecf.GetNumUltItem(), 1);
    EXPECT_EQ(b.ecf.GetSubtotal(), d("7.00"));
}


// The counters, totals, identity and days as each protocol reads them, against the printer's state.
TEST(BematechCupomEmulado, ContadoresTotaisEIdentidade)
{
    for (const auto protocolo : {EmuladorBematech::Protocolo::MFD, EmuladorBematech::Protocolo::Antigo}) {
        const bool mfd = protocolo == EmuladorBematech::Protocolo::MFD;
        SCOPED_TRACE(mfd ? "MFD" : "antiga");
        BancadaEmulada b(protocolo, QDateTime(kHoje, QTime(14, 0)), [](EstadoFiscalEmulado& e) {
            e.COO = 41;
            e.CRZ = 5;
            e.CRO = 2;
            e.CCF = 30;
            e.GNF = 7;
            e.grandeTotal = d("1000.00");
            e.vendaBruta = d("12.34");
            e.descontos = d("1.00");
            e.diaMovimento = kHoje;
            e.outros[QStringLiteral("Bematech.Troco")] = QStringLiteral("2.5");
        });
        EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000041"));
        EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0005"));
        EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("0002"));
        EXPECT_EQ(b.ecf.GetNumGNF(), QStringLiteral("000007"));
        // the counters of the detail memory only where there is one
        EXPECT_EQ(b.ecf.GetNumCCF(), mfd ? QStringLiteral("000030") : QString());
        EXPECT_EQ(b.ecf.GetGrandeTotal(), d("1012.34"));
        EXPECT_EQ(b.ecf.GetTotalDescontos(), d("1.00"));
        EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(kHoje, QTime(0, 0)));
        EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(kHoje, QTime(14, 0)));
        EXPECT_EQ(b.ecf.GetCNPJ(), QStringLiteral("12.345.678/0001-95"));
        EXPECT_EQ(b.ecf.GetIE(), QStringLiteral("123.456.789.110"));
        // register 0 of the old printers holds 15 characters
        EXPECT_EQ(b.ecf.GetNumSerie(), mfd ? QStringLiteral("BE0910101000112233") : QStringLiteral("BE0910101000112"));
        EXPECT_EQ(b.ecf.GetNumVersao(), mfd ? QStringLiteral("010100") : QStringLiteral("0310"));
        if (mfd) {
            EXPECT_EQ(b.ecf.GetTotalTroco(), d("2.50"));
        }
    }
}

}  // namespace
