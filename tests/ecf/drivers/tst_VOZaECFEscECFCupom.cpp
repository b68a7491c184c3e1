// The ESC/ECF driver's document routines that need no printer: the wrapping of report texts and
// observations, the cutting of a report into commands per brand, and the payment bookkeeping of the
// answer memory with the search of the payment a linked receipt belongs to.
#include <VOZaECFEscECFCupom.h>
#include <VOZaECFEscECFMarca.h>
#include <VOZaInformacoes.h>

#include "DonoECFTeste.h"
#include "PortasCOMIsoladas.h"

#include <ParPty.h>
#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFEscECF.h>

#include "EmuladorEscECF.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <set>
#include <vector>

using ecfteste::DonoECFTeste;
using plat::Decimal;

namespace escecf_cupom {

// Amounts are written as text so that they become exact decimals, without passing through a binary
// floating-point number.
Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

// Each line repeats one letter, and the next line takes the next letter, starting again at 'a'
// after 26 lines. A lost or swapped line therefore shows up in a comparison. With n 30, width 48
// and "\n" the text has 30 × 49 = 1470 bytes.
QByteArray linhas(int n, int largura, const char* fim)
{
    QByteArray t;
    for (int i = 0; i < n; ++i)
        t += QByteArray(largura, char('a' + i % 26)) + fim;
    return t;
}

// Gives the text the line ends used for the Bematech brand, CR LF instead of LF, which makes a
// padded line of 48 characters 50 bytes long.
QByteArray comCR(const QByteArray& t)
{
    return AjustarQuebrasLinhaEscECF(t, QStringLiteral("BEMATECH"), false);
}

// A field that does not exist gives "<nenhum>", so an expectation can tell it from a field that
// exists but is empty.
QString campo(const TVOZaInformacoes& m, const QString& nome)
{
    const TVOZaInformacao* i = m.FindFieldByName(nome);
    return i ? i->AsString() : QStringLiteral("<nenhum>");
}

}  // namespace escecf_cupom

using namespace escecf_cupom;

TEST(EscECFCupom, WrapsTextIntoPrinterLines)
{
    // The length and fill character are explicit because a QByteArray made from the literal "\0"
    // would be empty, and the closing NUL would vanish from the expected values.
    const QByteArray nul(1, '\0');
    struct Caso {
        const char* nome;
        QByteArray texto;
        // The width is not a hard limit. A tag that begins inside the line is kept whole, so
        // "abc<b>de" at width 4 gives the line "abc<b>", six bytes long, and then "de".
        int colunas;
        // Zero means no limit. With 2, the text "a\nb\nc\nd" ends after "b", and the closing NUL
        // takes the place of the line end that would follow.
        int maxLinhas;
        bool bematech;
        QByteArray esperado;
    } casos[] = {
        {"CR LF counts as one LF, a lone CR stays", "ab\r\ncd\re", 10, 0, false, "ab\ncd\re" + nul},
        {"a long line breaks at the width", "abcdefghij", 4, 0, false, "abcd\nefgh\nij" + nul},
        {"a line of exactly the width keeps its LF once", "abcd\nef", 4, 0, false, "abcd\nef" + nul},
        {"an LF beyond the width does not hold the line", "abcdef\ng", 4, 0, false, "abcd\nef\ng" + nul},
        {"a blank line stays", "a\n\nb", 4, 0, false, "a\n\nb" + nul},
        {"a tag at the end of a line is not split", "abc<b>de", 4, 0, false, "abc<b>\nde" + nul},
        {"a closing tag likewise", "ab</b>cd", 4, 0, false, "ab</b>\ncd" + nul},
        {"at most the lines asked for", "a\nb\nc\nd", 4, 2, false, "a\nb" + nul},
        {"an empty text is one empty line", "", 4, 0, false, nul},
        {"the Bematech brand pads every line", "ab\ncdefg", 4, 0, true, "ab  \ncdef\ng   " + nul},
        {"an empty text on the Bematech brand is a blank line", "", 4, 0, true, "    " + nul},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EscECFCupom::AjustarLinhasTexto(c.texto, c.colunas, c.maxLinhas, c.bematech), c.esperado) << c.nome;
}

TEST(EscECFCupom, EscapedLineEndsAreNotWrapped)
{
    // ESC LF and ESC CR are the printer's own controls inside a line, not line ends.
    const QByteArray texto("ab\x1B\ncd\x1B\ref\ngh", 13);
    const QByteArray protegido = EscECFCupom::ProtegerQuebrasEscapadas(texto);
    // The order matters: the escaped ends are hidden first, then the text is wrapped, then they
    // are put back. Wrapping the raw text would take the LF after ESC for a line end. The 13 bytes
    // come back as 14 because wrapping adds the closing NUL.
    const QByteArray ajustado = EscECFCupom::RestaurarQuebrasEscapadas(EscECFCupom::AjustarLinhasTexto(protegido, 48, 0, false));
    EXPECT_EQ(ajustado, QByteArray("ab\x1B\ncd\x1B\ref\ngh\0", 14));
    // A lone 0xD5 or 0xD2 (an accented letter) is left as it is.
    EXPECT_EQ(EscECFCupom::RestaurarQuebrasEscapadas("\xD5\xD2"), QByteArray("\xD5\xD2"));
}

TEST(EscECFCupom, ReportGoesOutInPartsPerBrand)
{
    struct Caso {
        const char* nome;
        QByteArray texto;
        int colunas;
        // Sizes follow from a limit of 512 bytes per part and a cut after a whole line. With
        // 49-byte lines ten make 490 and eleven would make 539. With 50-byte lines ten make 500,
        // and the last part is 9 × 50 + 48 + 1 = 499, since a NUL closes it instead of CR LF.
        // Without any LF the cut falls at 10 × 48 = 480, leaving 120 of 600 bytes.
        std::vector<int> tamanhos;
        // In these cases the parts of ten lines get two seconds, while the parts with one or two
        // lines get 0.
        std::vector<int> timeOuts;
        // The parts joined give the text back (a part that drops its last LF does not).
        bool inteiro = true;
    } casos[] = {
        // 30 lines of 48 characters: 49 bytes each, three parts of ten lines.
        {"Daruma", EscECFCupom::AjustarLinhasTexto(linhas(30, 48, "\n"), 48, 0, false), 48, {490, 490, 490}, {2, 2, 2}},
        // Padded lines with CR LF: 50 bytes each, the last without its LF.
        {"Bematech", comCR(EscECFCupom::AjustarLinhasTexto(linhas(30, 48, "\n"), 48, 0, true)), 48, {500, 500, 499}, {2, 2, 2}},
        {"a short report is one part", "abc\ndef", 48, {7}, {0}},
        // Without an LF in the first 512 bytes the cut falls on a whole number of lines.
        {"no LF: whole lines", QByteArray(600, 'x'), 48, {480, 120}, {0, 0}},
        // A part of exactly 512 bytes ending in LF goes without it.
        {"512 bytes ending in LF", QByteArray(511, 'x') + "\n" + "yz", 48, {511, 2}, {0, 0}, false},
    };
    for (const Caso& c : casos) {
        const std::vector<EscECFCupom::ParteRelatorio> partes = EscECFCupom::DividirRelatorio(c.texto, c.colunas);
        std::vector<int> tamanhos, timeOuts;
        QByteArray junto;
        for (const EscECFCupom::ParteRelatorio& p : partes) {
            tamanhos.push_back(int(p.texto.size()));
            timeOuts.push_back(p.timeOutSegundos);
            junto += p.texto;
        }
        EXPECT_EQ(tamanhos, c.tamanhos) << c.nome;
        EXPECT_EQ(timeOuts, c.timeOuts) << c.nome;
        // In the 512-byte case the first part gives up its LF, so the joined parts have 511 + 2 =
        // 513 bytes against 514 in the text and cannot be compared with it.
        if (c.inteiro) {
            EXPECT_EQ(junto, c.texto) << c.nome << ": nothing lost or doubled";
        }
    }
    // Every part of a report with lines breaks after an LF.
    for (const EscECFCupom::ParteRelatorio& p :
         EscECFCupom::DividirRelatorio(EscECFCupom::AjustarLinhasTexto(linhas(30, 48, "\n"), 48, 0, false), 48)) {
        // The last part ends in NUL, because the wrapping puts one where the final LF stood.
        EXPECT_TRUE(p.texto.endsWith('\n') || p.texto.endsWith('\0'));
    }
}

TEST(EscECFCupom, PaymentsAreBookedInTheMemory)
{
    TVOZaInformacoes m;
    const QString total = QStringLiteral("2500");
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("01"), d("10.50"), 1, &total);
    // A null total means that the printer gave none. The total stored by the first payment, 2500,
    // must then stay as it is.
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("02"), d("14.5"), 3, nullptr);
    EXPECT_EQ(campo(m, "NumPagtos"), "2");
    // An entry is code, value and means of payment, parted by bars. The value takes a decimal
    // comma and keeps the decimals it was given: 10.50 is stored as "10,50" but 14.5 as "14,5".
    EXPECT_EQ(campo(m, "Pagto1"), "01|10,50|1");
    EXPECT_EQ(campo(m, "Pagto2"), "02|14,5|3");
    EXPECT_EQ(campo(m, "TotalAPagar"), "000");
    EXPECT_EQ(campo(m, "TotalPago"), "2500");
}

TEST(EscECFCupom, LinkedReceiptFindsItsPayment)
{
    // The predicate says whether a payment method allows linked receipts. This one accepts every
    // code, so the sequence and the position of a payment are the same number.
    const auto todas = [](const QString&) { return true; };
    // On the Epson brand only the card method (2) allows linked receipts.
    const auto epson = [](const QString& codigo) { return codigo == QStringLiteral("2"); };

    struct Pagto {
        const char* codigo;
        const char* valor;
    };
    struct Caso {
        const char* nome;
        std::vector<Pagto> pagamentos;
        const char* codigo;
        const char* valor;
        bool ehEpson;
        // The sequence counts just the payments whose method allows linked receipts, and indice is
        // the place in the memory, the N of PagtoN. For cash, card, card on Epson the second card
        // is Pagto3 but sequence 2.
        int sequencia;
        int indice;
        // The text to write back into the entry. A leading "*" marks the payment as bound. Without
        // a match it is the last payment's text unmarked, and with a single payment it is empty
        // because nothing was searched.
        const char* pagamento;
    } casos[] = {
        {"a single payment skips the search", {{"2", "10"}}, "2", "10", false, 1, 1, ""},
        {"the matching payment", {{"1", "5"}, {"2", "10"}}, "2", "10", false, 2, 2, "*2|10|7"},
        {"a value in Brazilian form matches", {{"2", "10.5"}, {"1", "5"}}, "2", "10.50", false, 1, 1, "*2|10,5|7"},
        {"no match: one past the payments, the last one's text", {{"1", "5"}, {"2", "10"}}, "3", "10", false, 3, 3, "2|10|7"},
        {"Epson: cash, card, card binds the second card as 2", {{"1", "5"}, {"2", "10"}, {"2", "20"}}, "2", "20", true, 2, 3, "*2|20|7"},
        {"Epson: no match counts only the linked methods", {{"1", "5"}, {"2", "10"}, {"1", "3"}}, "3", "1", true, 2, 4, "1|3|7"},
    };
    for (const Caso& c : casos) {
        TVOZaInformacoes m;
        for (const Pagto& p : c.pagamentos)
            EscECFCupom::RegistrarPagamento(m, QString::fromLatin1(p.codigo), d(p.valor), 7, nullptr);
        // The two lambdas have different types, so the conditional needs one side turned into
        // std::function explicitly; the other then converts to it. Values are compared as numbers:
        // a payment booked as 10.5 is found when 10.50 is asked for.
        const EscECFCupom::PagamentoVinculado r = EscECFCupom::BuscarPagamentoVinculado(
            m, QString::fromLatin1(c.codigo), d(c.valor), c.ehEpson ? std::function<bool(const QString&)>(epson) : todas);
        EXPECT_EQ(r.sequencia, c.sequencia) << c.nome;
        EXPECT_EQ(r.indice, c.indice) << c.nome;
        EXPECT_EQ(r.pagamento, QString::fromLatin1(c.pagamento)) << c.nome;
    }
}

TEST(EscECFCupom, TwoEqualCardPaymentsAreBoundInTurn)
{
    const auto todas = [](const QString&) { return true; };
    TVOZaInformacoes m;
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("2"), d("10"), 2, nullptr);
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("2"), d("10"), 2, nullptr);
    std::vector<int> sequencias;
    // The first round finds Pagto1 and gets it back with the "*". In the second round "*2" no
    // longer equals the code "2", so the search moves on to Pagto2. Without the write-back both
    // rounds would return 1.
    for (int vez = 0; vez < 2; ++vez) {
        const EscECFCupom::PagamentoVinculado r = EscECFCupom::BuscarPagamentoVinculado(m, QStringLiteral("2"), d("10"), todas);
        sequencias.push_back(r.sequencia);
        // The driver writes the entry back, so the bound payment is not taken again.
        m.AddField(QStringLiteral("Pagto%1").arg(r.indice), r.pagamento);
    }
    EXPECT_EQ(sequencias, (std::vector<int>{1, 2}));
    EXPECT_EQ(campo(m, "Pagto1"), "*2|10|2");
    EXPECT_EQ(campo(m, "Pagto2"), "*2|10|2");
}

// --- the driver's commands, on a recorded exchange ---------------------------------------------------

namespace escecf_cupom {

// The driver with its exchange recorded: each command's number and parameters (as bytes). A reply
// gives the fields of the first entry of `respostas` for its command (taken once when `vezes` is
// set), a refusal in `recusas` raises with its CAT and reason, as many times as its count says.
class EscECFGravado : public TVOZaECFEscECF {
public:
    struct Enviado {
        int cmd = 0;
        std::vector<QByteArray> params;
        int timeOut = 0;
    };
    // One refusal rule: the command it applies to, the category and reason to report, and how many
    // times it still applies. With vezes 1 the first attempt fails and a repeat goes through.
    struct Recusa {
        int cmd = 0;
        quint8 cat = 0;
        quint8 motivo = 0;
        int vezes = 1;
    };

    using TVOZaECFEscECF::TVOZaECFEscECF;

    // Sets the state that activation would leave, so no port is opened and no identification
    // command enters the record. Comparing through QByteArray compares the text; two const char
    // pointers would compare addresses.
    void impressora(const char* marca)
    {
        fpAtivo = true;
        fsMarcaECF = QString::fromLatin1(marca);
        fpColunas = marca == QByteArray("EPSON") ? 57 : 48;
    }
    void arquivo(const QString& nome) { fsArqMemoria = nome; }
    bool emPagamento() const { return fsEmPagamento; }
    // The qualified name is needed because this member hides the free function of the same name.
    QString campo(const char* nome) const { return escecf_cupom::campo(*fpRespostasComando, QString::fromLatin1(nome)); }

    // Takes the place of the real exchange: it records the command, sets a clean success status,
    // then applies a refusal, the limit on command 13, or a scripted reply, in that order. Refused
    // commands are therefore in the record too.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override
    {
        Q_UNUSED(cmd);
        TVOZaECFEscECFComando& c = *EscECFComando();
        Enviado e{c.CMD(), {}, c.TimeOut()};
        // The driver reuses one command object for its commands, so the parameters are copied out
        // now; a reference to the object would later show the next command.
        for (int i = 0; i < c.Params().size(); ++i)
            e.params.push_back(c.Param(i));
        enviados.push_back(e);
        TVOZaECFEscECFResposta& r = *EscECFResposta();
        r.Clear(true);
        r.SetCAT(0);
        r.RET().SetBytes(0, 0, 0, 0);
        for (Recusa& x : recusas)
            if (x.cmd == e.cmd && x.vezes > 0) {
                // The count goes down before the throw, and the status is stored in the answer
                // object first, so that the driver's recovery code finds the category and reason
                // there when it catches the exception.
                --x.vezes;
                r.SetCAT(x.cat);
                r.RET().SetBytes(x.motivo, 0, 0, 0);
                throw EVOZaECFErro(QStringLiteral("Erro retornado pela Impressora: %1/%2").arg(x.cat).arg(x.motivo));
            }
        // The counter is raised only for command 13, because && skips its right side otherwise.
        // With limite13 2, the first two are accepted and the third is refused, as are those after
        // it. The default of 0 refuses the very first.
        if (e.cmd == 13 && aceitos13++ >= limite13) {
            r.SetCAT(2);
            r.RET().SetBytes(2, 0, 0, 0);
            throw EVOZaECFErro(QStringLiteral("Erro retornado pela Impressora: não é vinculado"));
        }
        // The lookup uses find, since operator[] would add an empty entry. The reply stays in the
        // map, so repeated commands with the same number get the same fields until a test replaces
        // them.
        const auto resposta = respostas.find(e.cmd);
        if (resposta != respostas.end())
            for (const QByteArray& f : resposta->second)
                r.Params().append(f);
        return {};
    }

    // The state share's readings, as this printer gives them.
    TVOZaECFEstado GetEstado() override { return estado; }
    QString GetNumCupom() override { return QString::number(numCupom); }
    TVOZaECFTipoDocumento GetTipoUltimoDocumento() override { return ultimoDocumento; }
    plat::Decimal GetVendaBruta() override { return Decimal(0); }

    // Commands numbers in order.
    std::vector<int> comandos() const
    {
        std::vector<int> r;
        for (const Enviado& e : enviados)
            r.push_back(e.cmd);
        return r;
    }
    // Without an argument it gives the parameters of the last command; otherwise vez counts from
    // 0. With nothing recorded, at() throws std::out_of_range instead of reading past the vector.
    std::vector<QByteArray> params(int vez = -1) const
    {
        return enviados.at(vez < 0 ? enviados.size() - 1 : size_t(vez)).params;
    }

    std::vector<Enviado> enviados;
    std::map<int, std::vector<QByteArray>> respostas;
    std::vector<Recusa> recusas;
    TVOZaECFEstado estado = estLivre;
    int numCupom = 100;
    TVOZaECFTipoDocumento ultimoDocumento = docCF;
    // The linked receipts the printer takes back before it refuses the next one.
    int limite13 = 0;
    int aceitos13 = 0;
};

// The declaration order is also the order of construction: the isolated ports and the
// pseudo-terminal first, then the owner on COM9, then the driver that takes the owner's address.
// The driver's commands end in the recording override, so none of them travels over that terminal.
struct Bancada {
    explicit Bancada(const char* marca = "BEMATECH") : dono(QStringLiteral("COM9")), ecf(&dono)
    {
        TVOZaDevice::DefinirCaminhoCOM(9, pty.caminho);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.impressora(marca);
        ecf.SetTimeOut(1);
    }
    ecfteste::PortasCOMIsoladas portas;
    testsupport::ParPty pty;
    DonoECFTeste dono;
    EscECFGravado ecf;
};

using P = std::vector<QByteArray>;

// Sells 2 units at 3.5 each, so the tests vary the code, the unit and the discount alone. A
// discount of "0" must not lead to a second command.
void vende(EscECFGravado& ecf, const char* codigo, const char* unidade, const char* desconto = "0")
{
    ecf.VendeItem(QString::fromLatin1(codigo), QStringLiteral("ARROZ"), QStringLiteral("T01"), d("2"), d("3.5"),
                  d(desconto), QString::fromLatin1(unidade), QStringLiteral("%"), QStringLiteral("D"), 0);
}

}  // namespace escecf_cupom

TEST(EscECFCupom, SaleCommandsCarryTheirParameters)
{
    struct Caso {
        const char* nome;
        const char* codigo;
        const char* unidade;
        bool arredonda;
        const char* desconto;
        std::vector<int> comandos;
        QByteArray codigoEnviado;
        QByteArray unidadeEnviada;
        QByteArray ultimo;
    } casos[] = {
        {"a short code padded to 3", "7", "UN", false, "0", {2}, "007", "UN", "T"},
        {"a long code cut to 14", "12345678901234567890", "UN", false, "0", {2}, "12345678901234", "UN", "T"},
        {"Kg. sent as Kg", "789", "Kg.", true, "0", {2}, "789", "Kg", "A"},
        {"a discount follows as command 27", "789", "UN", false, "1.5", {2, 27}, "789", "UN", "T"},
    };
    for (const Caso& c : casos) {
        Bancada b;
        b.ecf.SetArredondaItemMFD(c.arredonda);
        // The scripted reply to the sale. Its first field, 3, must end up in the memory as
        // NumUltItem.
        b.ecf.respostas[2] = {"3", "700", "1400"};
        vende(b.ecf, c.codigo, c.unidade, c.desconto);
        EXPECT_EQ(b.ecf.comandos(), c.comandos) << c.nome;
        // The sale is read by its index because, with a discount, the last command is 27 and not
        // 2.
        const P item = b.ecf.params(0);
        ASSERT_EQ(item.size(), 9u) << c.nome;
        EXPECT_EQ(item[0], c.codigoEnviado) << c.nome;
        EXPECT_EQ(item[3], c.unidadeEnviada) << c.nome;
        // Numbers travel as integers beside their count of decimals: quantity 2 as "2000" with
        // "3", and price 3.5 as "3500" with "3". The last parameter is "A" when rounding is on and
        // "T" when it is off.
        EXPECT_EQ(P(item.begin() + 4, item.end()), (P{"2000", "3", "3500", "3", c.ultimo})) << c.nome;
        EXPECT_EQ(b.ecf.campo("NumUltItem"), "3") << c.nome;
        if (c.comandos.size() == 2) {
            // The discount of 1.5 percent goes as "150", that is with two implied decimals.
            EXPECT_EQ(b.ecf.params(1), (P{"0", "0", "150", "0"})) << c.nome;
        }
    }
}

TEST(EscECFCupom, SubtotalAndPayments)
{
    Bancada b;
    b.ecf.SubtotalizaCupom(Decimal(0), QByteArray());
    EXPECT_TRUE(b.ecf.comandos().empty()) << "nothing sent for no discount";
    // A zero adjustment sends nothing but still moves the driver into the payment phase.
    EXPECT_TRUE(b.ecf.emPagamento());

    b.ecf.SubtotalizaCupom(d("-1.5"), QByteArray());
    // The sign selects the kind of adjustment and the value is sent without it: -1.5 gives "0" and
    // "150", while the surcharge of 2 in a later test gives "1" and "200".
    EXPECT_EQ(b.ecf.params(), (P{"0", "1", "150"}));

    // Means 1 and 7 are sent as given, whereas 0 and 9 are replaced by 7.
    struct Caso {
        int meio;
        QByteArray enviado;
    } meios[] = {{0, "7"}, {9, "7"}, {1, "1"}, {7, "7"}};
    for (const Caso& c : meios) {
        b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), QByteArray(100, 'o'), false, c.meio);
        const P p = b.ecf.params();
        ASSERT_EQ(p.size(), 5u);
        EXPECT_EQ(p[4], c.enviado) << c.meio;
        EXPECT_EQ(p[3].size(), 84) << "the observation cut to 84 bytes";
    }
    EXPECT_EQ(b.ecf.campo("NumPagtos"), "4");
    // The entry holds the means that was sent, 7, and not the 0 passed to the first call.
    EXPECT_EQ(b.ecf.campo("Pagto1"), "01|10|7");
}

TEST(EscECFCupom, LinkedReceiptsBindEqualPaymentsInTurn)
{
    Bancada b;
    b.ecf.respostas[8] = {"101", "20122026", "0", "SN", "1", "1", "0"};
    // Both payments have the same code, value and means, so nothing but the "*" written after the
    // first linked receipt can tell them apart.
    b.ecf.EfetuaPagamento(QStringLiteral("2"), d("10"), QByteArray(), false, 2);
    b.ecf.EfetuaPagamento(QStringLiteral("2"), d("10"), QByteArray(), false, 2);
    b.ecf.AbreCupomVinculado(QString(), QStringLiteral("2"), QString(), d("10"));
    // The first parameter is the payment's sequence number: 1 now, and 2 for the second receipt,
    // after Pagto1 has been marked.
    EXPECT_EQ(b.ecf.params().at(0), "1");
    EXPECT_EQ(b.ecf.campo("Pagto1"), "*2|10|2");
    b.ecf.AbreCupomVinculado(QString(), QStringLiteral("2"), QString(), d("10"));
    EXPECT_EQ(b.ecf.params().at(0), "2");
    EXPECT_EQ(b.ecf.campo("Pagto2"), "*2|10|2");
    EXPECT_EQ(b.ecf.campo("SeqPagto"), "1");
    EXPECT_FALSE(b.ecf.emPagamento());
}

TEST(EscECFCupom, ReportLinesGoOutInPartsPerBrand)
{
    struct Caso {
        const char* marca;
        std::vector<int> tamanhos;
    } casos[] = {{"DARUMA", {490, 490, 490}}, {"BEMATECH", {500, 500, 499}}};
    for (const Caso& c : casos) {
        Bancada b(c.marca);
        // The text goes in with bare LF ends and no padding. The driver must wrap it, add the
        // brand's padding and CR LF, and cut it, giving the same sizes as the test of the cutting
        // function alone.
        b.ecf.LinhaRelatorioGerencial(linhas(30, 48, "\n"), 0);
        std::vector<int> tamanhos;
        for (const EscECFGravado::Enviado& e : b.ecf.enviados) {
            EXPECT_EQ(e.cmd, 9);
            ASSERT_EQ(e.params.size(), 1u);
            tamanhos.push_back(int(e.params[0].size()));
            // The bench sets a time-out of 1 second, so a recorded 2 shows that the one computed
            // for the part reached the command.
            EXPECT_EQ(e.timeOut, 2) << c.marca;
        }
        EXPECT_EQ(tamanhos, c.tamanhos) << c.marca;
        EXPECT_TRUE(b.ecf.enviados.back().params[0].endsWith('\0')) << c.marca << ": the last LF is a NUL";
    }
}

TEST(EscECFCupom, OtherOperationsSendTheirCommands)
{
    const QDateTime inicio(QDate(2026, 12, 1), QTime(0, 0));
    const QDateTime fim(QDate(2026, 12, 20), QTime(0, 0));
    struct Caso {
        const char* nome;
        // Each case holds its call as a function, which lets one loop run operations with
        // different arguments. The case by dates captures inicio and fim by copy.
        std::function<void(EscECFGravado&)> operacao;
        std::vector<int> comandos;
        // Values are sent without a separator. Money has two implied decimals, so 10 becomes
        // "1000" and 2.5 becomes "250"; the partial quantity 1.5 has three and becomes "1500".
        // Dates go as day, month, year: "01122026".
        P ultimos;  // the parameters of the last command
    } casos[] = {
        {"drawer", [](EscECFGravado& e) { e.AbreGaveta(); }, {6}, {}},
        {"X reading", [](EscECFGravado& e) { e.LeituraX(); }, {20}, {"0"}},
        {"summer time on", [](EscECFGravado& e) { e.MudaHorarioVerao(true); }, {80}, {"1"}},
        {"fiscal memory by Z counters", [](EscECFGravado& e) { e.LeituraMemoriaFiscal(3, 5, false); }, {22}, {"0", "1", "2", "3", "5"}},
        {"simplified by dates", [=](EscECFGravado& e) { e.LeituraMemoriaFiscal(inicio, fim, true); }, {22}, {"0", "2", "1", "01122026", "20122026"}},
        {"report 0 opens report 1", [](EscECFGravado& e) { e.AbreRelatorioGerencial(0); }, {12}, {"1"}},
        {"report 3", [](EscECFGravado& e) { e.AbreRelatorioGerencial(3); }, {12}, {"3"}},
        // On the Bematech brand the observation is padded to the width.
        {"withdrawal", [](EscECFGravado& e) { e.Sangria(d("10"), "TROCO", QString(), QString(), 0); }, {23}, {"2", "1000", QByteArray("TROCO").leftJustified(48, ' ') + '\0'}},
        {"supply", [](EscECFGravado& e) { e.Suprimento(d("2.5"), "", QString(), QString(), 0); }, {23}, {"1", "250", QByteArray(48, ' ') + '\0'}},
        {"partial item cancellation", [](EscECFGravado& e) { e.CancelaItemVendidoParcial(4, d("1.5")); }, {151}, {"4", "1500"}},
        {"a subtotal surcharge", [](EscECFGravado& e) { e.SubtotalizaCupom(d("2"), QByteArray()); }, {29}, {"1", "1", "200"}},
    };
    for (const Caso& c : casos) {
        Bancada b;
        c.operacao(b.ecf);
        EXPECT_EQ(b.ecf.comandos(), c.comandos) << c.nome;
        if (!c.comandos.empty()) {
            EXPECT_EQ(b.ecf.params(), c.ultimos) << c.nome;
        }
    }
}

TEST(EscECFCupom, SerialReadingsComeBackAsLines)
{
    Bancada b;
    // The line "LINHA 2" is split between two reply fields, so the fields must be joined before
    // the text is cut into lines. The sample also mixes CR LF and LF, and both must end a line
    // without leaving a CR behind.
    b.ecf.respostas[20] = {"LEITURA X\r\nLINHA", " 2\nFIM"};
    QStringList linhas;
    b.ecf.LeituraXSerial(linhas);
    EXPECT_EQ(b.ecf.params(), P{"1"});
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA X"), QStringLiteral("LINHA 2"), QStringLiteral("FIM")}));
    // Here the fields are joined as they are, with no line end or separator put between them.
    b.ecf.respostas[150] = {"<xml>", "</xml>"};
    EXPECT_EQ(b.ecf.CapturaXMLCupom(QStringLiteral("10"), QStringLiteral("12"), 1), "<xml></xml>");
    EXPECT_EQ(b.ecf.params(), (P{"1", "10", "12"}));
}

TEST(EscECFCupom, CancellationPerBrand)
{
    struct Caso {
        const char* nome;
        const char* marca;
        // The category and reason of the refusal of command 7. Each brand has its own pair that
        // means linked receipts must be reversed first; a different pair, such as 16 and 18 on
        // Daruma, is raised at once without any reversal.
        quint8 cat;
        quint8 motivo;
        // the linked receipts the printer takes back before it refuses
        int vinculados;
        std::vector<int> comandos;
        // With the last receipt at 100, Bematech taking back two goes 7(100), 13(100), 13(99),
        // 13(98) refused, then 7(98). Epson counts up from the following number, 13(101), 13(102)
        // refused, and cancels 100 itself. Each accepted 13 is followed by a 10 that closes the
        // reversal.
        std::vector<QByteArray> numeros;  // the first parameter of commands 7 and 13, in order
        const char* erro;
    } casos[] = {
        {"Bematech: linked receipts reversed backwards", "BEMATECH", 2, 2, 2, {7, 13, 10, 13, 10, 13, 7}, {"100", "100", "99", "98", "98"}, nullptr},
        {"Bematech with nothing to reverse", "BEMATECH", 2, 2, 0, {7, 13}, {"100", "100"}, "Cancelamento não permitido"},
        {"Epson: forwards", "EPSON", 16, 21, 1, {7, 13, 10, 13, 7}, {"100", "101", "102", "100"}, nullptr},
        {"Daruma: backwards", "DARUMA", 16, 146, 1, {7, 13, 10, 13, 7}, {"100", "100", "99", "99"}, nullptr},
        {"another refusal raised as it came", "DARUMA", 16, 18, 0, {7}, {"100"}, "Erro retornado pela Impressora: 16/18"},
    };
    for (const Caso& c : casos) {
        Bancada b(c.marca);
        // The refusal applies once, so the second command 7, sent after the reversals, is
        // accepted.
        b.ecf.recusas = {{7, c.cat, c.motivo, 1}};
        b.ecf.limite13 = c.vinculados;
        std::string erro;
        try {
            b.ecf.CancelaCupom(0);
        } catch (const EVOZaECFErro& e) {
            erro = e.what();
        }
        EXPECT_EQ(b.ecf.comandos(), c.comandos) << c.nome;
        std::vector<QByteArray> numeros;
        // Just these two commands carry the receipt number as their first parameter; the 10
        // between them is checked through the command list above.
        for (const EscECFGravado::Enviado& e : b.ecf.enviados)
            if (e.cmd == 7 || e.cmd == 13)
                numeros.push_back(e.params.at(0));
        EXPECT_EQ(numeros, c.numeros) << c.nome;
        // An empty text stands for no exception, so the successful cases also prove that neither
        // the first refusal of 7 nor the final refusal of 13 reaches the caller.
        EXPECT_EQ(erro, c.erro ? std::string(c.erro) : std::string()) << c.nome;
    }
}

TEST(EscECFCupom, CancellingInAReportOnlyClosesIt)
{
    Bancada b;
    // With a report open there is no receipt to cancel, so command 7 must not be sent at all.
    b.ecf.estado = estRelatorio;
    b.ecf.CancelaCupom(0);
    EXPECT_EQ(b.ecf.comandos(), (std::vector<int>{10}));
}

TEST(EscECFCupom, ReversingAllLinkedReceiptsCountsThem)
{
    Bancada b;
    b.ecf.limite13 = 2;
    // Reversal goes on until the printer refuses. The third 13 is refused, which ends the loop
    // quietly because two were already reversed; if the first is refused, the exception goes to
    // the caller.
    EXPECT_EQ(b.ecf.EstornaCCD(true), 2);
    EXPECT_EQ(b.ecf.comandos(), (std::vector<int>{13, 10, 13, 10, 13}));
    // Nothing to reverse: the printer's refusal.
    Bancada nada;
    nada.ecf.limite13 = 0;
    EXPECT_THROW(nada.ecf.EstornaCCD(true), EVOZaECFErro);
}

TEST(EscECFCupom, ZRecoversOnceFromEachRefusal)
{
    const QDateTime quando(QDate(2026, 12, 20), QTime(23, 10, 5));
    // The pause after the Z on the test clock.
    plat::RelogioManual relogio(quando);
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    // Puts the former clock back however the test is left. The guard is declared after relogio and
    // so runs before it is destroyed; the global clock never points at a dead object.
    const auto volta = qScopeGuard([anterior] { plat::DefinirRelogio(anterior); });
    struct Caso {
        const char* nome;
        // A rule reads command, category, reason, count: {21, 13, 3, 1} refuses the first Z with
        // 13/3, and the repeat goes out with empty date and time. {21, 5, 1, 1} instead leads to
        // command 31 and a repeat with the same date. A count of 2 refuses the repeat as well, and
        // that second refusal must be raised rather than start another recovery.
        std::vector<EscECFGravado::Recusa> recusas;
        std::vector<int> comandos;
        std::vector<P> zs;  // the parameters of each command 21
        bool falha;
    } casos[] = {
        {"accepted", {}, {21}, {{"20122026", "231005", "0"}}, false},
        {"the clock behind: again without date", {{21, 13, 3, 1}}, {21, 21}, {{"20122026", "231005", "0"}, {"", "", "0"}}, false},
        {"twice behind: raised", {{21, 16, 3, 2}}, {21, 21}, {{"20122026", "231005", "0"}, {"", "", "0"}}, true},
        {"an open receipt cancelled first", {{21, 5, 1, 1}}, {21, 31, 21}, {{"20122026", "231005", "0"}, {"20122026", "231005", "0"}}, false},
        {"an open receipt twice: raised", {{21, 5, 1, 2}}, {21, 31, 21}, {{"20122026", "231005", "0"}, {"20122026", "231005", "0"}}, true},
        {"another refusal raised", {{21, 5, 2, 1}}, {21}, {{"20122026", "231005", "0"}}, true},
    };
    for (const Caso& c : casos) {
        Bancada b;
        b.ecf.recusas = c.recusas;
        bool falhou = false;
        try {
            b.ecf.ReducaoZ(quando);
        } catch (const EVOZaECFErro&) {
            falhou = true;
        }
        EXPECT_EQ(falhou, c.falha) << c.nome;
        EXPECT_EQ(b.ecf.comandos(), c.comandos) << c.nome;
        std::vector<P> zs;
        for (const EscECFGravado::Enviado& e : b.ecf.enviados)
            if (e.cmd == 21) {
                zs.push_back(e.params);
                // The closing takes long on the printer, so the command must raise the time-out of
                // 1 second that the bench set. The repeat is checked too, since it needs the same
                // allowance.
                EXPECT_GE(e.timeOut, 120) << c.nome;
            }
        EXPECT_EQ(zs, c.zs) << c.nome;
    }
}

TEST(EscECFCupom, MemoryFileIsWrittenAfterEachDocumentCommand)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("memoria.txt"));
    Bancada b;
    // Activation is skipped on this bench, so the memory file is named directly.
    b.ecf.arquivo(arquivo);
    b.ecf.respostas[1] = {"000101", "20122026230000", "0", "SN1"};
    b.ecf.AbreCupom();
    // A separate object loads the file, which proves that the data reached the disk and not just
    // the driver's own memory.
    TVOZaInformacoes lida;
    lida.LoadFromFile(arquivo);
    // The number is kept as the text the printer sent, with its leading zeros.
    EXPECT_EQ(campo(lida, "COO"), "000101");
    b.ecf.respostas[4] = {"1000"};
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), QByteArray(), false, 1);
    // The file is loaded again right after the payment, with no closing of the receipt in between:
    // a program that stops here must still find the payment.
    lida.LoadFromFile(arquivo);
    EXPECT_EQ(campo(lida, "Pagto1"), "01|10|1");
    EXPECT_EQ(campo(lida, "TotalPago"), "1000");
}

// --- a receipt on the emulated printer ----------------------------------------------------------------

namespace escecf_cupom {

// The driver on the emulated printer, its brand already known; the gross sales read from the
// emulator's state as the printer reports them.
class EscECFNoEmulador : public TVOZaECFEscECF {
public:
    EscECFNoEmulador(QObject* dono, ecfteste::EmuladorEscECF& emu, const QString& memoria) : TVOZaECFEscECF(dono), m_emu(emu)
    {
        fsMarcaECF = QStringLiteral("BEMATECH");
        // The file activation would name; the test's activation is the transport's alone.
        SetNomeArqMemoria(memoria);
        fsArqMemoria = memoria;
        SetTimeOut(2);
        SetIntervaloAposComando(0);
    }
    // Opens the transport and then loads the memory file, standing in for the driver's full
    // activation. No identification commands are sent, which keeps the emulator's command list
    // down to those of the receipt.
    void ligar()
    {
        EscECFProtocolo()->Ativar();
        CarregarArqMemoria();
    }
    // Read straight from the emulator's state, so asking for the gross sales adds no command to
    // the list checked at the end.
    plat::Decimal GetVendaBruta() override { return m_emu.estado().vendaBruta; }
    QString GetNumECF() override { return QStringLiteral("1"); }
    QString campo(const char* nome) const { return escecf_cupom::campo(*fpRespostasComando, QString::fromLatin1(nome)); }

private:
    // Held by reference: the emulator has to outlive the driver. In the test below it is declared
    // before both drivers.
    ecfteste::EmuladorEscECF& m_emu;
};

}  // namespace escecf_cupom

TEST(EscECFCupom, ReceiptGoesOnAfterTheProgramRestarts)
{
    QTemporaryDir pasta;
    const QString memoria = pasta.filePath(QStringLiteral("memoria.txt"));
    ecfteste::PortasCOMIsoladas portas;
    ecfteste::EmuladorEscECF emu(9, pasta.filePath(QStringLiteral("escecf.ini")), "BEMATECH");
    // The payment method must exist in the printer; the code "01" used by the payments is entry 1
    // here.
    emu.estado().formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(0), false};
    {
        // The inner block ends the first driver and its owner before the second pair is made on
        // the same port. The emulator stays outside it, so the printer keeps its open receipt.
        DonoECFTeste dono(emu.porta());
        dono.device()->LinhasModemAtivas = true;
        EscECFNoEmulador ecf(&dono, emu, memoria);
        dono.driver = &ecf;
        ecf.ligar();
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("T01"), d("2"), d("3.50"), d("0"),
                      QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
        ecf.SubtotalizaCupom(Decimal(0), QByteArray());
        ecf.EfetuaPagamento(QStringLiteral("01"), d("5"), QByteArray(), false, 1);
        // Two units at 3.50 make 7.00; after paying 5.00 there remain 2.00, stored as "200".
        EXPECT_EQ(ecf.campo("TotalAPagar"), "200");
    }
    // A new program on the same printer and memory file.
    DonoECFTeste dono(emu.porta());
    dono.device()->LinhasModemAtivas = true;
    EscECFNoEmulador ecf(&dono, emu, memoria);
    dono.driver = &ecf;
    ecf.ligar();
    EXPECT_EQ(ecf.campo("COO"), "1") << "the receipt's memory is back";
    // The printer alone cannot supply the count of payments. That this one becomes the second,
    // with 700 paid and nothing left, shows that the first came back from the memory file.
    ecf.EfetuaPagamento(QStringLiteral("01"), d("2"), QByteArray(), false, 1);
    EXPECT_EQ(ecf.campo("NumPagtos"), "2");
    EXPECT_EQ(ecf.campo("TotalPago"), "700");
    EXPECT_EQ(ecf.campo("TotalAPagar"), "0");
    ecf.FechaCupom(QByteArray("OBRIGADO"), 0);
    EXPECT_EQ(emu.estado().estado, estLivre);
    EXPECT_EQ(emu.estado().COO, 1) << "one receipt, not two";
    EXPECT_EQ(emu.estado().vendaBruta, d("7"));
    // Open, sell, pay, pay, close. The zero subtotal sent nothing, and the restart neither opened
    // a second receipt nor repeated a command already done.
    EXPECT_EQ(emu.numerosComandos(), (QList<int>{1, 2, 4, 4, 5}));
}
