// The Daruma driver's documents per generation: the fiscal receipt, non-fiscal receipts and cash,
// managerial reports and linked receipts, readings, and the small commands (drawer, cut, summer
// time, rounding, cheque, operator and application identification).
//
// Every operation builds its command for the generation learnt at activation and hands it to the
// exchange, which frames it, reads the reply and raises the printer's errors. Money goes out in
// cents and quantities and prices scaled by the printer's decimals, in fixed fields of digits; a
// value that does not fit its field is refused before anything is sent, since a value cut to its
// first digits would print another quantity or price.
//
// Reply positions are counted from the reply's leading colon: position 1 is ':'.
//
// The texts the component has already put into the printer's code page (a description, the
// consumer's name and address, the observations given as bytes) arrive one character per byte and
// go out as those bytes; codes and units are encoded here.
#include "VOZaECFDaruma.h"

#include <VOZaECFDono.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>
#include <VOZaInformacoes.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QScopeGuard>

namespace DarumaCupom {

using plat::Decimal;

// Lead bytes of the two command families, FS plus a group letter and ESC alone. FF here is byte
// 0xFF, the mark that ends a text of variable length, not the ASCII form feed.
constexpr char FS = '\x1C';
constexpr char ESC = '\x1B';
constexpr char FF = '\xFF';
// The longest text the MFD printers take in one block of a report, a linked receipt or a closing.
constexpr int TamanhoBloco = 619;

// Three bytes lead the command, the separator, the group letter and the code: group 'F' with 0xC8
// gives 1C 46 C8. The fields are appended after them by the caller.
QByteArray ComandoFS(char grupo, quint8 codigo)
{
    QByteArray r;
    r += FS;
    r += grupo;
    r += char(codigo);
    return r;
}

QByteArray ComandoESC(quint8 codigo)
{
    QByteArray r;
    r += ESC;
    r += char(codigo);
    return r;
}

// A whole number in exactly n digits, zeros on the left; one that does not fit is refused.
QByteArray Digitos(long long valor, int n)
{
    // The sign would take a place in the field, so a negative value is refused along with one that
    // is too long: 42 in three digits gives "042", while 1000 or -1 raises.
    const QByteArray d = QByteArray::number(valor);
    if (valor < 0 || d.size() > n)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (%1 dígitos).").arg(n));
    return d.rightJustified(n, '0');
}

// Built by repeated multiplication in Decimal, so the factor stays exact; zero places give 1,
// which leaves the value as it is.
Decimal PotenciaDe10(int casas)
{
    Decimal p(1);
    for (int i = 0; i < casas; ++i)
        p *= Decimal(10);
    return p;
}

// The value times 10^casas, rounded halves to even, in n digits.
QByteArray Escalado(const Decimal& valor, int casas, int n)
{
    // The rounding comes before the digits are taken, so a surplus decimal does not raise: 2.5
    // with three places in seven digits gives "0002500", and 1.005 in cents is 100.5, which goes
    // to the even 100.
    return Digitos((valor * PotenciaDe10(casas)).arredondado(0).parteInteira(), n);
}

QByteArray Centavos(const Decimal& valor, int n)
{
    return Escalado(valor, 2, n);
}

// Blanks on the right up to n, or cut to n.
QByteArray Preenchido(const QByteArray& t, int n)
{
    return t.leftJustified(n, ' ', true);
}

// Blanks off the right of the bytes only: a leading blank is part of the text.
QByteArray SemBrancosADireita(QByteArray t)
{
    while (!t.isEmpty() && t.endsWith(' '))
        t.chop(1);
    return t;
}

// Every line break as CR LF (a CR LF already there stays one).
QByteArray QuebrasCRLF(QByteArray t)
{
    // The pairs are folded to LF first; replacing LF straight away would turn an existing CR LF
    // into CR CR LF. A lone CR is left alone.
    t.replace("\r\n", "\n");
    t.replace("\n", "\r\n");
    return t;
}

// The reply's bytes at a position counted from its leading colon.
QByteArray Trecho(const QByteArray& resposta, int posicao, int tamanho)
{
    // Position 1 is index 0, hence the minus one. A reply shorter than the position gives an empty
    // piece and no error, so callers that need a number must check it.
    return resposta.mid(posicao - 1, tamanho);
}

// A count or number the printer gave; an unreadable one raises, so nothing is taken from noise.
long long InteiroDaResposta(const QByteArray& campo)
{
    // An empty field also fails the conversion, so a reply cut short raises here instead of
    // counting as zero.
    bool ok = false;
    const long long n = campo.trimmed().toLongLong(&ok);
    if (!ok)
        throw EVOZaECFErro(QStringLiteral("'%1' não é um número inteiro válido").arg(QString::fromLatin1(campo.trimmed())));
    return n;
}

bool EhDesconto(const QString& DescontoAcrescimo)
{
    // Whatever is not "A" counts as a discount, the empty text included.
    return DescontoAcrescimo.trimmed().toUpper() != QLatin1String("A");
}

bool EhPercentual(const QString& TipoDescontoAcrescimo)
{
    return TipoDescontoAcrescimo.trimmed() == QLatin1String("%");
}

// "1" discount (also for zero), "3" surcharge, then the amount in cents: a subtotal's adjustment.
QByteArray TipoESubtotal(const Decimal& DescontoAcrescimo)
{
    // Thirteen bytes in all: -5.00 gives "1" and "000000000500", 2.50 gives "3" and
    // "000000000250". The sign is taken off before Centavos, which would refuse a negative amount.
    const QByteArray tipo = DescontoAcrescimo > Decimal(0) ? "3" : "1";
    const Decimal valor = DescontoAcrescimo < Decimal(0) ? -DescontoAcrescimo : DescontoAcrescimo;
    return tipo + Centavos(valor, 12);
}

QByteArray DataCurta(const QDateTime& d)
{
    return d.toString(QStringLiteral("ddMMyy")).toLatin1();
}

// Counts calendar days and ignores the time of day; the same date gives 0. The memory readings
// derive the time figure they pass to the exchange from it.
int DiasEntre(const QDateTime& inicial, const QDateTime& final_)
{
    return int(inicial.date().daysTo(final_.date()));
}

// The FS-345 quantity as text: the plain number, rounded when it does not fit to as many decimals as
// leave it in the width, its separator replaced (or dropped), zeros on the left.
QByteArray TextoQuantidade345(const Decimal& Qtd, int largura, const QByteArray& separador)
{
    QByteArray t = NumeroNoRotuloECF(Qtd);
    if (t.size() > largura) {
        // The places left after the comma set the decimals kept: "1234,56" in six places has its
        // comma at the fifth, which leaves one decimal and gives "1234,6". Without a comma there
        // is nothing to round away and the size check below refuses the number.
        const int posicao = t.indexOf(',') + 1;
        const int casas = posicao > 0 ? qMax(0, largura - posicao) : 0;
        t = NumeroNoRotuloECF(Qtd.arredondado(casas));
    }
    t.replace(",", separador);
    // Checked again after the rounding, which may not shorten the text enough or may carry into a
    // new digit: 999999.6 in six places becomes 1000000 and is refused.
    if (t.size() > largura)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (%1 dígitos).").arg(largura));
    return t.rightJustified(largura, '0');
}

}  // namespace DarumaCupom

using namespace DarumaCupom;

// --- the fiscal receipt --------------------------------------------------------------------------------

QByteArray TVOZaECFDaruma::BlocoConsumidor()
{
    // Three fields, each closed by its own FF even when empty, so the printer can tell them apart.
    // The cuts to 20, 30 and 79 are made in characters before the conversion to bytes.
    const TVOZaECFConsumidor& c = *fpConsumidor;
    return CodificarPaginaDeCodigoECF(c.Documento().left(20)) + FF + plat::TextoParaAnsi(c.Nome().left(30)) + FF +
           plat::TextoParaAnsi(c.Endereco().left(79)) + FF;
}

// Replaces the stored answers with the fields of this reply, each given as name, position, length
// and whether to trim. The old ones are cleared first, so a field of an earlier command cannot be
// taken for one of this command.
void TVOZaECFDaruma::GuardaCampos(const QByteArray& Resposta,
                                  std::initializer_list<std::tuple<const char*, int, int, bool>> Campos)
{
    fpRespostasComando->Clear();
    for (const auto& [nome, posicao, tamanho, aparar] : Campos) {
        QByteArray v = Trecho(Resposta, posicao, tamanho);
        if (aparar)
            v = v.trimmed();
        // A position past the end of the reply still adds its field, with an empty value, so a
        // later FieldByName finds the name.
        fpRespostasComando->AddField(QString::fromLatin1(nome), QString::fromLatin1(v));
    }
}

// A name that is not stored gives an empty text, so the caller needs no null check, unlike the
// direct FieldByName calls in this driver.
QString TVOZaECFDaruma::CampoGuardado(const char* Nome) const
{
    const TVOZaInformacao* i = fpRespostasComando->FindFieldByName(QString::fromLatin1(Nome));
    return i ? i->AsString() : QString();
}

// Opens the receipt and drops what was held of the last one. The MFD printers take the consumer
// with the opening; the others get a bare command here and the consumer at FechaCupom.
void TVOZaECFDaruma::AbreCupom()
{
    // Cleared before the exchange, so an opening that fails does not leave the numbers and total
    // of the previous receipt behind.
    fsSubTotal = Decimal(0);
    fsNumCupom.clear();
    fsNumCCF.clear();
    fsNumUltimoItem = 0;
    // the next paper-low warning of this receipt shows at once
    fpUltimaMsgPoucoPapel = QDateTime();
    fsAguardaImpressao = true;
    if (fpMFD) {
        const QByteArray r = EnviaComando(ComandoFS('F', 0xC8) + BlocoConsumidor());
        // Set once the command has gone through, so FechaCupom does not send the consumer a second
        // time; a refused opening leaves it unsent.
        fpConsumidor->SetEnviado(true);
        // The two numbers stand side by side, positions 10 to 15 and 16 to 21, and are trimmed
        // because they are kept as the receipt's numbers.
        GuardaCampos(r, {{"COO", 10, 6, true}, {"CCF", 16, 6, true}});
        fsNumCupom = CampoGuardado("COO");
        fsNumCCF = CampoGuardado("CCF");
        if (PreVendaHabilitada())
            EnviaComando(ComandoFS('C', 0xE2) + "1");
    } else {
        EnviaComando(ComandoESC(0xC8), 8);
    }
    // Reached when the opening succeeded: the amount due becomes unknown, payment is off and the
    // cached counters go.
    ZeraControleCupom();
}

// Sells one item in the layout of the printer's generation. The MFD printers take the sale first
// and its discount or surcharge in a second command; the FS-2000 takes both in one; the remaining
// ones take the adjustment as a percentage and have three layouts, picked by version and by the
// decimals of the quantity.
void TVOZaECFDaruma::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                               const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                               const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                               const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                               int CodDepartamento)
{
    Q_UNUSED(CodDepartamento);
    // The first limit, common to all layouts; 99999 itself passes. A layout may hold less: seven
    // digits with three decimals end at 9999.999, and Digitos refuses what is above.
    if (Qtd > Decimal(99999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 99999."));
    const QByteArray aliquota = AliquotaECF.toLatin1();
    const bool desconto = EhDesconto(DescontoAcrescimo);
    const bool percentual = EhPercentual(TipoDescontoAcrescimo);
    // The direction comes from DescontoAcrescimo and not from the sign, so a zero or negative
    // amount sells the item with no adjustment.
    const bool comAjuste = ValorDescontoAcrescimo > Decimal(0);

    if (fpMFD) {
        const QByteArray codigo = Preenchido(CodificarPaginaDeCodigoECF(Codigo), 14);
        const QByteArray unidade = Preenchido(CodificarPaginaDeCodigoECF(Unidade), 3);
        const QByteArray descricao = SemBrancosADireita(plat::TextoParaAnsi(Descricao.left(233))) + FF;
        const QByteArray grande = DescricaoGrande() ? "00" : "18";
        // Quantity in seven digits, price in eight, both scaled by the printer's own decimals: 1.5
        // with three gives "0001500", 2.99 with two gives "00000299". The twelve zeros keep their
        // place in the layout, since the adjustment is sent after the sale.
        const QByteArray valores = Escalado(Qtd, fpDecimaisQtd, 7) + Escalado(ValorUnitario, fpDecimaisPreco, 8) +
                                   QByteArray(12, '0');
        QByteArray cmd;
        // The comparisons rest on the order in which the models are declared, so a new model must
        // be put in its right place there. From this point on the rounding letter, "A" or "T",
        // travels inside the sale command itself.
        if (fsModeloDaruma > fs700L || (fsModeloDaruma == fs700L && NumVersaoInt() > 10000)) {
            cmd = ComandoFS('F', 0xCF) + aliquota + valores + grande + codigo + unidade +
                  (fpArredondaItemMFD ? "A" : "T") + descricao;
        } else {
            // This command has no place for the rounding letter, so rounding is asked for in a
            // command of its own, sent before the sale below.
            cmd = ComandoFS('F', 0xC9) + aliquota + valores + grande + codigo + unidade + descricao;
            if (fpArredondaItemMFD) {
                // a printer that does not take the rounding sells the item truncated
                try {
                    EnviaComando(ComandoFS('C', 0xDB) + "A");
                } catch (const std::exception&) {
                    // The flag stays off for the items that follow, so the refused command is not
                    // tried again with each sale.
                    fpArredondaItemMFD = false;
                }
            }
        }
        const QByteArray r = EnviaComando(cmd);
        GuardaCampos(r, {{"NumeroItem", 10, 3, false}, {"ValorLiquido", 14, 11, false}});
        // An unreadable number gives 0 here and raises nothing, because the item is already sold.
        fsNumUltimoItem = CampoGuardado("NumeroItem").trimmed().toInt();
        // The adjustment needs the item number that the printer has just given. It is read
        // strictly this time, so an unreadable one raises before an adjustment can land on another
        // item.
        if (comAjuste)
            DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo,
                                          int(InteiroDaResposta(Trecho(r, 10, 3))));
    } else if (EhFS2000()) {
        fpArredondaItemMFD = false;
        QByteArray ajuste = "0000000000";
        // Ten bytes, a type digit and nine more: a discount of 5.25% gives "0", "00000" and
        // "0525", a surcharge of 1.50 gives "3" and "000000150". The percentage has two decimals,
        // which is why Centavos serves for it too.
        if (comAjuste)
            ajuste = percentual ? QByteArray(desconto ? "0" : "2") + "00000" + Centavos(ValorDescontoAcrescimo, 4)
                                : QByteArray(desconto ? "1" : "3") + Centavos(ValorDescontoAcrescimo, 9);
        // Price comes before quantity here, the reverse of the MFD layout, and both carry three
        // fixed decimals whatever fpDecimaisPreco and fpDecimaisQtd say.
        EnviaComando(ComandoESC(0xCA) + aliquota + Preenchido(CodificarPaginaDeCodigoECF(Codigo), 18) + ajuste +
                     Escalado(ValorUnitario, 3, 10) + Escalado(Qtd, 3, 8) +
                     Preenchido(CodificarPaginaDeCodigoECF(Unidade), 2) +
                     SemBrancosADireita(plat::TextoParaAnsi(Descricao.left(200))) + FF);
    } else {
        fpArredondaItemMFD = false;
        QByteArray codigo = Preenchido(CodificarPaginaDeCodigoECF(Codigo), 13);
        const QByteArray unidade = Preenchido(CodificarPaginaDeCodigoECF(Unidade), 2);
        // the printer takes an item's adjustment as a percentage only
        Decimal percentual100(0);
        // Hundredths of a percent: 5.25% is 525. An amount is turned into its share of the item's
        // total, so 1.00 on 3 units at 10.00 is 10000 / 30, rounded to 333, that is 3.33%. The
        // division needs a price and a quantity above zero.
        if (comAjuste)
            percentual100 = percentual ? ValorDescontoAcrescimo * Decimal(100)
                                       : (ValorDescontoAcrescimo * Decimal(10000)).dividido(ValorUnitario * Qtd, 0);
        // A type digit and four digits, which end at 99.99%: an adjustment equal to the whole item
        // makes 10000 and is refused before the sale.
        const QByteArray ajuste = QByteArray(desconto ? "0" : "1") + Escalado(percentual100, 0, 4);
        const QByteArray descricaoLonga = SemBrancosADireita(plat::TextoParaAnsi(Descricao.left(174))) + FF;
        quint8 byteCmd;
        QByteArray preco, quantidade, descricao;
        if (NumVersaoInt() < 345) {
            // whole units only: the field has no place for decimals, and a quantity of 2,5 written
            // without its comma would sell 25
            if (Qtd != Qtd.arredondado(0))
                throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade fracionária não é aceita por esta impressora."));
            // The oldest layout: price in cents, the description in exactly 30 bytes with no end
            // mark, and a code widened from 13 to 16 bytes by three zeros.
            byteCmd = 0xD7;
            quantidade = TextoQuantidade345(Qtd, 5, QByteArray());
            descricao = Preenchido(plat::TextoParaAnsi(Descricao), 30);
            preco = Escalado(ValorUnitario, 2, 9);
            codigo += "000";
        } else if (Qtd != Qtd.arredondado(2)) {
            // Taken when two decimals are not enough. The quantity goes in thousandths without a
            // comma, so 1.255 becomes "00001255"; a fourth decimal is rounded off. The code keeps
            // its 13 bytes and the price has ten digits.
            byteCmd = 0xDF;
            quantidade = TextoQuantidade345(Qtd.arredondado(3) * Decimal(1000), 8, QByteArray());
            preco = Escalado(ValorUnitario, 3, 10);
            descricao = descricaoLonga;
        } else {
            // Taken when two decimals are enough. The quantity keeps its comma inside six places,
            // 2.5 as "0002,5", and the price has one digit less than in the branch above.
            byteCmd = 0xE1;
            quantidade = TextoQuantidade345(Qtd, 6, ",");
            preco = Escalado(ValorUnitario, 3, 9);
            codigo += "000";
            descricao = descricaoLonga;
        }
        // The three layouts share this order of fields; what differs is the width of each piece,
        // so command code and widths must be changed together.
        EnviaComando(ComandoESC(byteCmd) + aliquota + codigo + ajuste + preco + quantidade + unidade + descricao);
    }
    // A sale changes the total, so the amount due and the cached counters held from before no
    // longer apply.
    ZeraControleCupom();
}

// Adjusts an item already sold, on the MFD printers; the others took the adjustment within the
// sale, and the call returns without a word.
void TVOZaECFDaruma::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                                   const QString& DescontoAcrescimo,
                                                   const QString& TipoDescontoAcrescimo, int NumItem)
{
    if (!fpMFD)
        return;
    const bool desconto = EhDesconto(DescontoAcrescimo);
    // Twelve bytes either way. A percentage puts its four digits first and fills with zeros, so a
    // 10% discount is "0", "1000" and seven zeros; an amount fills all eleven digits, so a
    // surcharge of 1.50 is "3" and "00000000150".
    const QByteArray campo =
        EhPercentual(TipoDescontoAcrescimo)
            ? QByteArray(desconto ? "0" : "2") + Centavos(ValorDescontoAcrescimo, 4) + "0000000"
            : QByteArray(desconto ? "1" : "3") + Centavos(ValorDescontoAcrescimo, 11);
    EnviaComando(ComandoFS('F', 0xCA) + Digitos(NumItem, 3) + campo);
}

void TVOZaECFDaruma::CancelaItemVendido(int NumItem)
{
    if (fpMFD) {
        const QByteArray r = EnviaComando(ComandoFS('F', 0xCB) + Digitos(NumItem, 3));
        // The value starts at position 13 here but at 10 in the partial cancel below: the two
        // replies are laid out differently.
        GuardaCampos(r, {{"ValorCancelado", 13, 11, false}});
    } else {
        EnviaComando(ComandoESC(EhFS2000() ? 0xCC : 0xCD) + Digitos(NumItem, 3));
    }
}

void TVOZaECFDaruma::CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade)
{
    if (!fpMFD)
        return;
    // The quantity is scaled and sized as in the MFD sale, so both commands speak of the same
    // units.
    const QByteArray r =
        EnviaComando(ComandoFS('F', 0xCC) + Digitos(NumItem, 3) + Escalado(Quantidade, fpDecimaisQtd, 7));
    GuardaCampos(r, {{"ValorCancelado", 10, 11, false}});
}

void TVOZaECFDaruma::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    // The command takes no type: the item number alone names the adjustment to cancel.
    Q_UNUSED(TipoAcrescimoDesconto);
    if (fpMFD)
        EnviaComando(ComandoFS('F', 0xCD) + Digitos(NumItem, 3));
}

void TVOZaECFDaruma::LegendaInmetroProximoItem()
{
    if (fpMFD)
        EnviaComando(ComandoFS('C', 0xD7) + "1");
}

void TVOZaECFDaruma::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    // Built before anything is sent, so an amount too large for its twelve digits is refused while
    // the receipt is still open for items.
    const QByteArray campo = TipoESubtotal(DescontoAcrescimo);
    if (fpMFD) {
        const QByteArray r = EnviaComando(ComandoFS('F', 0xCE) + campo, 5);
        GuardaCampos(r, {{"SubTotal", 10, 12, false}});
        fsSubTotal = fpRespostasComando->FieldByName(QStringLiteral("SubTotal"))->AsFloat();
    } else {
        EnviaComando(ComandoESC(EhFS2000() ? 0xCE : 0xF1) + campo, 5);
    }
    fsEmPagamento = true;
    // read after the subtotal, never from the counters cached before it
    fsRet244.clear();
    fsTotalAPagar = GetSubtotal();
    // Cleared a second time, so counters cached by the reading just made do not serve a later
    // question.
    fsRet244.clear();
}

void TVOZaECFDaruma::CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto)
{
    if (!fpMFD)
        return;
    // The digits differ from those used to apply an adjustment: here 0 is the discount and 1 the
    // surcharge, against "1" and "3" in TipoESubtotal. A character other than D or A goes out as
    // it came.
    QChar tipo = TipoAcrescimoDesconto;
    if (tipo == QLatin1Char('D'))
        tipo = QLatin1Char('0');
    else if (tipo == QLatin1Char('A'))
        tipo = QLatin1Char('1');
    EnviaComando(ComandoFS('F', 0xD0) + QString(tipo).toLatin1());
}

// Registers one payment and keeps the amount still due. The MFD printers return the balance in
// their reply; for the others it is worked out here.
void TVOZaECFDaruma::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                     const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    Q_UNUSED(ImprimeVinculado);
    Q_UNUSED(CodMeioPagamento);
    const QByteArray pagamento = CodFormaPagto.toLatin1() + Centavos(Valor, 12);
    if (fpMFD) {
        const QByteArray r = EnviaComando(ComandoFS('F', 0xD1) + pagamento + Observacao.left(84) + FF, 2);
        // the payment is made: a balance that cannot be read leaves the amount due unknown (read
        // from the printer when asked), never an error that would have it paid twice
        bool ok = false;
        // Thirteen bytes, the sign at position 10 and twelve digits of cents after it:
        // "+000000001000" leaves 10.00 due.
        const Decimal saldo = Decimal::deTexto(QString::fromLatin1(Trecho(r, 10, 13).trimmed()), &ok);
        if (ok)
            fsTotalAPagar = saldo.dividido(Decimal(100), 2);
        else
            fsTotalAPagar.reset();
        fpRespostasComando->Clear();
        const QByteArray digitos = Trecho(r, 11, 12);
        // The stored balance stays in cents. A positive one keeps the printer's digits with their
        // zeros; otherwise it is rewritten with its sign, so "-000000000250" is stored as "-250".
        if (Trecho(r, 10, 1) == "+")
            fpRespostasComando->AddField(QStringLiteral("Saldo"), QString::fromLatin1(digitos));
        else
            fpRespostasComando->AddField(QStringLiteral("Saldo"), QString::number(-digitos.trimmed().toLongLong()));
    } else {
        EnviaComando(ComandoESC(EhFS2000() ? 0xCF : 0xF2) + pagamento + Observacao.left(48) + FF, 2);
        // a payment without a subtotal before it counts down from the receipt's total
        const Decimal devido = fsTotalAPagar ? *fsTotalAPagar : GetSubtotal();
        // 50.00 due less a payment of 30.00 leaves 20.00; a payment above what is due leaves a
        // negative amount.
        fsTotalAPagar = (devido - Valor).arredondado(2);
    }
    fsEmPagamento = true;
    fsRet244.clear();
}

// Moves an amount from one payment to another: first the code to reverse, then the code that takes
// its place, so swapping the two arguments would reverse the wrong payment. Printers other than
// MFD get no command.
void TVOZaECFDaruma::EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar,
                                      const plat::Decimal& Valor, const QByteArray& Observacao)
{
    if (!fpMFD)
        return;
    EnviaComando(ComandoFS('F', 0xE4) + CodFormaPagtoEstornar.toLatin1() + CodFormaPagtoEfetivar.toLatin1() +
                 Centavos(Valor, 12) + Observacao.left(TamanhoBloco) + FF);
}

// Sends the consumer after the opening, in one of three layouts. MFD printers use the block of the
// opening, except at version 010400, which falls through to the ESC layouts.
void TVOZaECFDaruma::EnviaConsumidorRodape()
{
    const TVOZaECFConsumidor& c = *fpConsumidor;
    const QByteArray documento = CodificarPaginaDeCodigoECF(c.Documento());
    const QByteArray nome = plat::TextoParaAnsi(c.Nome());
    const QByteArray endereco = plat::TextoParaAnsi(c.Endereco());
    QByteArray cmd;
    if (fpMFD && fsNumVersao != QLatin1String("010400"))
        cmd = ComandoFS('F', 0xF0) + BlocoConsumidor();
    else if (EhFS2000())
        cmd = ComandoESC(0xD0) +
              Preenchido(Preenchido(documento, 27) + Preenchido(nome, 42) + Preenchido(endereco, 42), 153);
    else
        cmd = ComandoESC(0xC9) + Preenchido(nome, 84) + Preenchido(endereco, 84) + Preenchido(documento, 84);
    fsAguardaImpressao = true;
    EnviaComando(cmd);
}

void TVOZaECFDaruma::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    // The consumer is still pending when the opening did not carry it or when it was filled in
    // later.
    if (!fpConsumidor->Enviado()) {
        // the receipt is closed even when the printer refuses the consumer
        try {
            EnviaConsumidorRodape();
        } catch (const std::exception&) {
        }
        // Marked as sent even after a refusal, so a second call to close does not try it again.
        fpConsumidor->SetEnviado(true);
    }
    QByteArray obs = QuebrasCRLF(Observacao) + FF;
    if (fpMFD) {
        // Must come before the test below: it takes the index by reference and may set it to zero.
        ValidaIndiceBMP(IndiceBMP, Observacao);
        // The picture is called by ESC, 'B' and the index in front of the text, so picture 2 puts
        // "B2" after the ESC byte.
        if (IndiceBMP > 0)
            obs.prepend(QByteArray(1, ESC) + 'B' + QByteArray::number(IndiceBMP));
        fsAguardaImpressao = true;
        const QByteArray r = EnviaComando(ComandoFS('F', 0xD2) + "0" + obs, 5);
        GuardaCampos(r, {{"COO", 10, 6, false}, {"TotalLiquido", 16, 12, false}});
        // From here the held total is the net one the printer gave at closing, with the subtotal's
        // adjustment no longer pending.
        fsSubTotal = fpRespostasComando->FieldByName(QStringLiteral("TotalLiquido"))->AsFloat();
    } else {
        fsAguardaImpressao = true;
        EnviaComando(ComandoESC(EhFS2000() ? 0xD1 : 0xF3) + obs, 10);
    }
    ZeraControleCupom();
}

void TVOZaECFDaruma::EstornaVinculadosAposCupom()
{
    // the linked receipts printed after the last receipt are reversed, newest first, before the
    // printer takes the cancel; when anything here fails the cancel is tried all the same
    try {
        const QByteArray r50 = EnviaComando(ComandoFS('R', 0xC8) + "050");
        const long long cooCupom = InteiroDaResposta(Trecho(r50, 6, 6));
        // CancelaCupom empties fsNumCupom before calling this, so the number held since the
        // opening is not the one compared.
        const long long cooAtual = InteiroDaResposta(GetNumCupom().toLatin1());
        // With the receipt at 120 and the printer at 122, documents 122 and 121 are reversed in
        // that order; equal numbers reverse nothing.
        for (long long n = cooAtual; n > cooCupom; --n) {
            // 0xD6 closes a linked receipt, as in FechaRelatorio. The first one ends what may
            // still be open, 0xDA reverses document n with the three consumer fields empty, and
            // the last 0xD6 closes the reversal.
            EnviaComando(ComandoFS('F', 0xD6), 15);
            EnviaComando(ComandoFS('F', 0xDA) + Digitos(n, 6) + FF + FF + FF, 15);
            EnviaComando(ComandoFS('F', 0xD6), 15);
        }
    } catch (const std::exception&) {
    }
}

// Cancels the document the printer itself holds as cancellable; the number passed in is not used.
// On MFD printers the linked receipts are reversed first.
void TVOZaECFDaruma::CancelaCupom(int NumCOOCancelar)
{
    Q_UNUSED(NumCOOCancelar);
    fsNumCupom.clear();
    if (fpMFD) {
        const QByteArray r46 = EnviaComando(ComandoFS('R', 0xC8) + "046");
        // Asked before the reversals, so with nothing to cancel the call raises without having
        // touched a linked receipt.
        if (Trecho(r46, 6, 1) == "0")
            throw EVOZaECFCMDInvalido(QStringLiteral("Não existe documento para cancelar."));
        EstornaVinculadosAposCupom();
        fsAguardaImpressao = true;
        const QByteArray r = EnviaComando(ComandoFS('F', 0xD3), 15);
        GuardaCampos(r, {{"COO", 10, 6, false}, {"CCF", 16, 6, false}, {"ValorCancelado", 22, 12, false}});
        // Emptied again, since asking for the number during the reversals may have filled it.
        fsNumCupom.clear();
        fsNumCCF.clear();
    } else {
        fsAguardaImpressao = true;
        EnviaComando(ComandoESC(EhFS2000() ? 0xD3 : 0xCE), 15);
    }
    ZeraControleCupom();
    // Comes last, once the cancel is done, and closes a report or linked receipt that the printer
    // still shows as open.
    FechaRelatorio();
}

// --- non-fiscal receipts and cash ----------------------------------------------------------------------

void TVOZaECFDaruma::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                       const QByteArray& Obs, int IndiceBMP)
{
    fsNumCupom.clear();
    // Done before the receipt is opened, so a wrong picture index does not leave a receipt half
    // made. The closing step below then uses the corrected index.
    ValidaIndiceBMP(IndiceBMP, Obs);
    NaoFiscalCompletoPeloDono(CodCNF, Valor, CodFormaPagto, true, [&] { fpDono->FechaNaoFiscal(Obs, IndiceBMP); });
}

// On printers other than MFD nothing is sent here: the first command of the receipt is that of its
// item.
void TVOZaECFDaruma::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    fsNumCupom.clear();
    fsSubTotal = Decimal(0);
    if (fpMFD)
        EnviaComando(ComandoFS('F', 0xDB) + CodificarPaginaDeCodigoECF(CPF_CNPJ.trimmed()) + FF +
                     plat::TextoParaAnsi(Nome.trimmed()) + FF + plat::TextoParaAnsi(Endereco.trimmed()) + FF);
    fsRet244.clear();
}

void TVOZaECFDaruma::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    // The layouts differ in more than width: the MFD one has the value before the zeros and no
    // text, the other has thirteen zeros before the value and up to 40 bytes of text.
    if (fpMFD)
        EnviaComando(ComandoFS('F', 0xDC) + CodCNF.toLatin1() + Centavos(Valor, 11) + "000000000000");
    else
        EnviaComando(ComandoESC(0xD9) + CodCNF.toLatin1() + "0000000000000" + Centavos(Valor, 12) + Obs.left(40) + FF);
    fsRet244.clear();
}

void TVOZaECFDaruma::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    if (fpMFD)
        EnviaComando(ComandoFS('F', 0xDF) + TipoESubtotal(DescontoAcrescimo));
    fsRet244.clear();
}

void TVOZaECFDaruma::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                              const QByteArray& Observacao, bool ImprimeVinculado)
{
    // The older printers share the payment command of the fiscal receipt, so that path also
    // updates the amount due; the MFD path has its own command and leaves it alone.
    if (fpMFD)
        EnviaComando(ComandoFS('F', 0xE1) + CodFormaPagto.toLatin1() + Centavos(Valor, 12) + Observacao.left(84) + FF);
    else
        EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
    fsRet244.clear();
}

void TVOZaECFDaruma::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    if (fpMFD) {
        ValidaIndiceBMP(IndiceBMP, Observacao);
        // Cut before the picture call is put in front, so the call itself cannot be cut and the
        // text keeps its full length.
        QByteArray obs = QuebrasCRLF(Observacao).left(TamanhoBloco);
        if (IndiceBMP > 0)
            obs.prepend(QByteArray(1, ESC) + 'B' + QByteArray::number(IndiceBMP));
        EnviaComando(ComandoFS('F', 0xE2) + obs + FF);
    }
    fsEmPagamento = false;
    fsRet244.clear();
}

void TVOZaECFDaruma::CancelaNaoFiscal()
{
    fsNumCupom.clear();
    // Printers other than MFD have one cancel for both kinds of receipt, so CancelaCupom does the
    // work, with its closing of reports.
    if (fpMFD)
        EnviaComando(ComandoFS('F', 0xE5));
    else
        CancelaCupom(0);
    fsRet244.clear();
}

void TVOZaECFDaruma::CancelaItemNaoFiscal(int AItem)
{
    EnviaComando(ComandoFS('F', 0xDD) + Digitos(AItem, 3));
}

void TVOZaECFDaruma::MovimentoDeCaixa(quint8 Codigo, const plat::Decimal& Valor, const QByteArray& Obs, int IndiceBMP)
{
    QByteArray bloco = Obs;
    if (IndiceBMP > 0)
        bloco.prepend(QByteArray(1, ESC) + 'B' + QByteArray::number(IndiceBMP));
    // Here the picture call is part of the block and counts within its limit, so a text at full
    // length loses as many bytes at its end as the call takes.
    EnviaComando(ComandoFS('F', Codigo) + Centavos(Valor, 11) + bloco.left(TamanhoBloco) + FF);
}

void TVOZaECFDaruma::Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                             const QString& DescricaoFPG, int IndiceBMP)
{
    fsNumCupom.clear();
    ValidaIndiceBMP(IndiceBMP, Obs);
    // The MFD command carries just the value and the text; the two descriptions matter on the
    // other path, where the base class does the movement.
    if (fpMFD)
        MovimentoDeCaixa(0xE3, Valor, Obs, IndiceBMP);
    else
        TVOZaECFClass::Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TVOZaECFDaruma::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                                const QString& DescricaoFPG, int IndiceBMP)
{
    fsNumCupom.clear();
    ValidaIndiceBMP(IndiceBMP, Obs);
    if (fpMFD)
        MovimentoDeCaixa(0xEC, Valor, Obs, IndiceBMP);
    else
        TVOZaECFClass::Suprimento(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

// --- reports and linked receipts -----------------------------------------------------------------------

void TVOZaECFDaruma::AbreRelatorioGerencial(int Indice)
{
    fsNumCupom.clear();
    if (fpMFD) {
        // Without an index the first report is used. Otherwise the index must fit two digits and
        // be registered, and both checks come before the opening.
        QByteArray indice = "01";
        if (Indice > 0) {
            indice = Digitos(Indice, 2);
            if (!AchaRGIndice(QString::fromLatin1(indice)))
                throw EVOZaECFErro(QStringLiteral("Relatório Gerencial: ") + QString::fromLatin1(indice) +
                                   QStringLiteral(" não foi cadastrado."));
        }
        fsAguardaImpressao = true;
        EnviaComando(ComandoFS('F', 0xE6) + indice, 5);
        // Set after the printer accepted the opening. LinhaRelatorioGerencial picks its command by
        // this letter, so the lines follow the kind of document open.
        fsTipoRel = QLatin1Char('G');
    } else {
        fsAguardaImpressao = true;
        EnviaComando(ComandoESC(EhFS2000() ? 0xD6 : 0xD3), 30);
    }
}

// Opens a linked receipt for a payment of the receipt COO. Each generation names the payment in
// its own way: by code or letter, by code alone, or by its registered index together with that of
// the linked receipt.
void TVOZaECFDaruma::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                        const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    fsNumCupom.clear();
    // Zeros fill the number to six places; "123" becomes "000123". A longer text is not shortened.
    const QByteArray coo = COO.trimmed().toLatin1().rightJustified(6, '0');
    const QByteArray valor = Centavos(Valor, 12);
    if (fpMFD) {
        QByteArray codigo = CodFormaPagto.toLatin1();
        const QString aparado = CodFormaPagto.trimmed();
        // An empty code is not taken for a letter, which keeps the reading of its first character
        // below within bounds. A code such as "02" goes out unchanged.
        bool letras = !aparado.isEmpty();
        for (const QChar c : aparado)
            letras = letras && ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                (c >= QLatin1Char('a') && c <= QLatin1Char('z')));
        // a payment named by its letter goes as its position in the alphabet
        if (letras)
            codigo = Digitos(aparado.at(0).unicode() - 64, 2);
        fsAguardaImpressao = true;
        EnviaComando(ComandoFS('F', 0xD4) + codigo + "01" + coo + valor + BlocoConsumidor());
        // The opening carried the consumer block, so a later closing need not send it.
        fpConsumidor->SetEnviado(true);
        fsTipoRel = QLatin1Char('V');
    } else if (EhFS2000()) {
        fsAguardaImpressao = true;
        EnviaComando(ComandoESC(0xD5) + CodFormaPagto.toLatin1() + coo + valor, 8);
    } else {
        const TVOZaECFFormaPagamento* fpg = AchaFPGIndice(CodFormaPagto);
        if (!fpg)
            throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + CodFormaPagto +
                               QStringLiteral(" não foi cadastrada."));
        const TVOZaECFComprovanteNaoFiscal* cnf = nullptr;
        if (!CodComprovanteNaoFiscal.trimmed().isEmpty()) {
            cnf = AchaCNFVincIndice(CodComprovanteNaoFiscal);
            if (!cnf)
                throw EVOZaECFErro(QStringLiteral("Comprovante NÃO Fiscal Vinculado: ") + CodComprovanteNaoFiscal +
                                   QStringLiteral(" não cadastrado."));
        } else {
            // Without an explicit code the linked receipt is found by the description of the
            // payment, so the two must be registered under matching descriptions.
            cnf = AchaCNFVincDescricao(fpg->Descricao);
            if (!cnf)
                throw EVOZaECFErro(
                    QStringLiteral("Não existe nenhum Comprovante NÃO Fiscal Vinculado com a Descrição: ") +
                    fpg->Descricao);
        }
        fsAguardaImpressao = true;
        EnviaComando(ComandoESC(0xDB) + cnf->Indice.toLatin1() + fpg->Indice.toLatin1() + coo + valor, 8);
    }
}

// Wraps the text to the printer's columns and sends it: line by line on the older printers, in
// blocks on the MFD ones. It serves both managerial reports and linked receipts.
void TVOZaECFDaruma::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    const QByteArray texto = QuebraLinhasECF(QString::fromLatin1(Linha), fpColunas, 0).toLatin1();
    if (!fpMFD) {
        QList<QByteArray> linhas = texto.split('\n');
        // every line ends with its LF: the piece after the last one is no line
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        // One command per line, each with its LF; an empty line inside the text is sent too, which
        // keeps the spacing. The picture is not used on this path.
        const QByteArray prefixo = ComandoESC(EhFS2000() ? 0xD7 : 0xD5);
        for (const QByteArray& l : linhas)
            EnviaComando(prefixo + l + '\n');
        return;
    }
    ValidaIndiceBMP(IndiceBMP, Linha);
    // The letter is missing when the report was not opened through this object, so the printer's
    // own state is asked: "4" is a managerial report, "3" a linked receipt. Another answer leaves
    // a blank and the lines go as managerial.
    if (fsTipoRel != QLatin1Char('G') && fsTipoRel != QLatin1Char('V')) {
        const QByteArray r56 = RetornaInfoECF(QStringLiteral("56")).trimmed();
        fsTipoRel = r56 == "4" ? QLatin1Char('G') : r56 == "3" ? QLatin1Char('V') : QLatin1Char(' ');
    }
    const QByteArray comando = ComandoFS('F', fsTipoRel == QLatin1Char('V') ? 0xD5 : 0xE7);
    int inicio = 0;
    while (inicio < texto.size()) {
        QByteArray bloco = texto.mid(inicio);
        if (bloco.size() > TamanhoBloco) {
            // The cut falls after the last LF within the limit, so a line is not split: with 1000
            // bytes and that LF as the 600th, the blocks have 600 and 400. With no LF in reach one
            // column's width is taken, and at least one byte, or the loop would not end.
            const int lf = bloco.left(TamanhoBloco).lastIndexOf('\n');
            bloco = lf >= 0 ? bloco.left(lf + 1) : bloco.left(qMax(1, fpColunas));
        }
        // Advanced before the picture call is put in front, as the call is no part of the text and
        // would make the loop skip bytes.
        inicio += int(bloco.size());
        // a block cut at the column already ends its line there
        if (bloco.size() == fpColunas && !bloco.endsWith('\n') && inicio < texto.size() && texto.at(inicio) == '\n')
            ++inicio;
        // One unit of time for four line breaks, rounded down: a block with 16 breaks gives 4 and
        // is the first to raise the waiting flag below.
        const int tempo = int(bloco.count('\n')) / 4;
        if (IndiceBMP > 0)
            bloco.prepend(QByteArray(1, ESC) + 'B' + QByteArray::number(IndiceBMP));
        if (tempo > 3)
            fsAguardaImpressao = true;
        EnviaComando(comando + bloco + FF, tempo);
    }
}

void TVOZaECFDaruma::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFDaruma::SegundaViaVinculado()
{
    fsNumCupom.clear();
    EnviaComando(ComandoFS('F', 0xD8));
}

void TVOZaECFDaruma::ReimpressaoVinculado()
{
    fsNumCupom.clear();
    EnviaComando(ComandoFS('F', 0xD9));
}

// Asks the printer which document is open and closes that one. With none open it sends no closing,
// so it can be called at any point, as CancelaCupom does.
void TVOZaECFDaruma::FechaRelatorio()
{
    if (fpMFD) {
        const QByteArray r56 = RetornaInfoECF(QStringLiteral("56")).trimmed();
        quint8 codigo = 0;
        // State 2 takes the closing of the non-fiscal receipt, 3 that of the linked receipt and 4
        // that of the managerial report; another state leaves the code at zero and nothing is
        // sent.
        if (r56 == "2")
            codigo = 0xE2;
        else if (r56 == "3")
            codigo = 0xD6;
        else if (r56 == "4")
            codigo = 0xE8;
        if (codigo)
            EnviaComando(ComandoFS('F', codigo), 8);
        fsTipoRel = QLatin1Char(' ');
    } else if (EhFS2000()) {
        const QByteArray r = EnviaComando(ComandoESC(0xEB));
        const QByteArray c = Trecho(r, 7, 1);
        // The test for empty is needed: an empty array counts as contained in every other, so a
        // short reply would otherwise send the closing.
        if (!c.isEmpty() && QByteArray("2345").contains(c)) {
            fsAguardaImpressao = true;
            EnviaComando(ComandoESC(0xD8), 8);
        }
    } else {
        const QByteArray r = EnviaComando(ComandoESC(0xEF));
        // This generation gives its state one position later, and two of its values call for the
        // closing; an empty piece equals neither.
        const QByteArray c = Trecho(r, 8, 1);
        if (c == "0" || c == "3") {
            fsAguardaImpressao = true;
            EnviaComando(ComandoESC(0xD4), 8);
        }
    }
}

// --- readings ------------------------------------------------------------------------------------------

void TVOZaECFDaruma::LeituraX()
{
    fsNumCupom.clear();
    fsAguardaImpressao = true;
    if (fpMFD)
        EnviaComando(ComandoFS('F', 0xEB) + "0");
    else
        EnviaComando(ComandoESC(EhFS2000() ? 0xFA : 0xCF), 40);
    fsRet244.clear();
}

void TVOZaECFDaruma::LeituraXSerial(QStringList& Linhas)
{
    fsNumCupom.clear();
    Linhas.clear();
    // On other printers the list stays empty and no error is raised, so the caller has to look at
    // the list.
    if (fpMFD)
        LeituraSerial(ComandoFS('F', 0xEB) + "1", 10, Linhas);
    fsRet244.clear();
}

void TVOZaECFDaruma::ReducaoZ(const QDateTime& DataHora)
{
    fsNumCupom.clear();
    // An invalid date means now, taken from the component's DataHora. The value is fixed once, so
    // the second try below sends the same moment as the first.
    const QDateTime quando = DataHora.isValid() ? DataHora : fpDono->DataHora();
    const QByteArray dataHora = quando.toString(QStringLiteral("ddMMyyHHmmss")).toLatin1();
    fsAguardaImpressao = true;
    if (fpMFD) {
        const QByteArray cmd = ComandoFS('F', 0xEA) + dataHora;
        try {
            EnviaComando(cmd, 15);
        } catch (const std::exception& e) {
            // a receipt left open (extended error 78) is cancelled and the day reduced after it
            if (!QString::fromUtf8(e.what()).contains(QLatin1String("078")))
                throw;
            CancelaCupom(0);
            // Raised again, since the cancel has run commands of its own in between. The reduction
            // is repeated once; a second failure reaches the caller.
            fsAguardaImpressao = true;
            EnviaComando(cmd, 15);
        }
    } else {
        EnviaComando(ComandoESC(EhFS2000() ? 0xFC : 0xD0) + dataHora, 180);
    }
    fsRet244.clear();
}

void TVOZaECFDaruma::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                          bool Simplificada)
{
    fsNumCupom.clear();
    const QByteArray intervalo = DataCurta(DataInicial) + DataCurta(DataFinal);
    fsAguardaImpressao = true;
    // The time figure grows with the span, two for each day and a base of 20: ten days give 40.
    EnviaComando(ComandoLeituraMF(Simplificada, false) + intervalo, 2 * DiasEntre(DataInicial, DataFinal) + 20);
}

void TVOZaECFDaruma::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    fsNumCupom.clear();
    const QByteArray intervalo = Digitos(ReducaoInicial, 6) + Digitos(ReducaoFinal, 6);
    fsAguardaImpressao = true;
    // The same rule by number of reductions: from 100 to 130 gives 80.
    EnviaComando(ComandoLeituraMF(Simplificada, false) + intervalo, 2 * (ReducaoFinal - ReducaoInicial) + 20);
}

void TVOZaECFDaruma::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                QStringList& Linhas, bool Simplificada)
{
    fsNumCupom.clear();
    Linhas.clear();
    LeituraSerial(ComandoLeituraMF(Simplificada, true) + DataCurta(DataInicial) + DataCurta(DataFinal),
                  2 * DiasEntre(DataInicial, DataFinal) + 20, Linhas);
}

void TVOZaECFDaruma::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                                bool Simplificada)
{
    fsNumCupom.clear();
    Linhas.clear();
    LeituraSerial(ComandoLeituraMF(Simplificada, true) + Digitos(ReducaoInicial, 6) + Digitos(ReducaoFinal, 6),
                  2 * (ReducaoFinal - ReducaoInicial) + 20, Linhas);
}

QByteArray TVOZaECFDaruma::ComandoLeituraMF(bool Simplificada, bool Serial) const
{
    // The MFD digit joins both choices: 0 and 1 go to the serial line, 2 and 3 to the paper, the
    // even one of each pair being the simplified reading.
    if (fpMFD)
        return ComandoFS('F', 0xE9) + (Serial ? (Simplificada ? "0" : "1") : (Simplificada ? "2" : "3"));
    // The older printers tell the forms apart by letter, S for serial and X for paper, with the
    // capital asking for the simplified reading.
    if (Serial)
        return ComandoESC(0xD1) + (Simplificada ? "S" : "s");
    return ComandoESC(EhFS2000() ? 0xFB : 0xD1) + (Simplificada ? "X" : "x");
}

void TVOZaECFDaruma::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                      TVOZaECFTipoDocumentoSet Documentos)
{
    fsNumCupom.clear();
    Linhas.clear();
    // "11" after the interval marks it as dates; the overload below sends "12" for document
    // numbers in the same twelve digits, so the mark must follow the kind of interval.
    LeituraSerial(ComandoFS('R', 0xC9) + "024" + DataCurta(DataInicial) + DataCurta(DataFinal) + "11" +
                      DocumentosToStr(Documentos),
                  30 * DiasEntre(DataInicial, DataFinal) + 20, Linhas);
}

void TVOZaECFDaruma::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas,
                                      TVOZaECFTipoDocumentoSet Documentos)
{
    fsNumCupom.clear();
    Linhas.clear();
    // Five for each document and a base of 20: from 100 to 110 gives 70.
    LeituraSerial(ComandoFS('R', 0xC9) + "024" + Digitos(COOInicial, 6) + Digitos(COOFinal, 6) + "12" +
                      DocumentosToStr(Documentos),
                  5 * (COOFinal - COOInicial) + 20, Linhas);
}

QByteArray TVOZaECFDaruma::DocumentosToStr(TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFTipoDocumentoSet outros = Documentos;
    // The mark for all documents is set aside first, so a set that holds it together with single
    // kinds selects just those kinds, while the mark alone or an empty set selects them all.
    outros.Excluir(docTodos);
    QByteArray r;
    if (outros.Vazio()) {
        r = QByteArray(docLMF - docRZ + 1, '1');
    } else {
        // The place of each digit is the place of its kind in the enumeration from docRZ to
        // docLMF, so reordering that enumeration would ask for other documents. The rest of the 31
        // places is filled with ones.
        for (int t = docRZ; t <= docLMF; ++t)
            r += Documentos.Contem(TVOZaECFTipoDocumento(t)) ? '1' : '0';
    }
    return r.leftJustified(31, '1');
}

// --- other commands ------------------------------------------------------------------------------------

void TVOZaECFDaruma::AbreGaveta()
{
    // a drawer that does not answer is no reason to stop the sale
    const bool retentar = fsRetentar;
    // Retries are switched off for both commands, and the guard puts the old setting back on
    // whichever way the method is left.
    fsRetentar = false;
    const auto volta = qScopeGuard([this, retentar] { fsRetentar = retentar; });
    try {
        EnviaComando(QByteArray(1, ESC) + "p000");
    } catch (const std::exception&) {
    }
    // A try of its own, so this command goes out even when the one before it failed.
    try {
        EnviaComando(ComandoESC(0xE6), 5);
    } catch (const std::exception&) {
    }
}

void TVOZaECFDaruma::CortaPapel(bool CorteParcial)
{
    // The comparison is made on bytes, so "0" and an empty answer both hand the cut to the base
    // class. The printer is asked last, and not at all for the models already ruled out.
    if (!fpMFD || fsModeloDaruma == fs700L || RetornaInfoECF(QStringLiteral("113")) < QByteArray("1")) {
        TVOZaECFClass::CortaPapel(CorteParcial);
        return;
    }
    QByteArray cmd = ComandoFS('N', 0xCA);
    // Models above fs700L take one more byte, 0 for a partial cut and 1 for a full one; the
    // earlier ones get the bare command.
    if (fsModeloDaruma > fs700L)
        cmd += char(CorteParcial ? 0x00 : 0x01);
    EnviaComando(cmd);
    plat::Esperar(100);
}

void TVOZaECFDaruma::MudaHorarioVerao()
{
    // Turns the setting round from what GetHorarioVerao answers, so two calls in a row bring it
    // back.
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFDaruma::MudaHorarioVerao(bool EHorarioVerao)
{
    const QByteArray valor = EHorarioVerao ? "1" : "0";
    // The old configuration command has 40 places, of which this one fills the sixth: five X, the
    // value, 34 X. The other two uses in this driver fill the fifth and the fourteenth of the same
    // 40.
    if (!fpMFD || fsModeloDaruma < fs600)
        EnviaComando(ComandoESC(0xE4) + "XXXXX" + valor + QByteArray(34, 'X'));
    else
        EnviaComando(ComandoFS('C', 0xC8) + valor);
}

void TVOZaECFDaruma::MudaArredondamento(bool Arredondar)
{
    EnviaComando(ComandoESC(0xE4) + "XXXX" + (Arredondar ? "1" : "0") + QByteArray(35, 'X'));
    // The held value is blanked and not set to the one asked for, so it does not claim a setting
    // the printer has not confirmed.
    fsArredonda = QLatin1Char(' ');
}

void TVOZaECFDaruma::ImpactoAgulhas(int NivelForca)
{
    if (fpMFD)
        return;
    // Levels 0 to 2 send "0" and those from 3 up send "2"; no other strength is used.
    EnviaComando(ComandoESC(0xE4) + QByteArray(13, 'X') + (NivelForca < 3 ? "0" : "2") + QByteArray(26, 'X'));
}

// Loads the cheque's fields into the printer, tells the application at each stage through
// DisparaChequeEstado, and stops when the application clears continuar.
void TVOZaECFDaruma::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                                   const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    bool continuar = true;
    DisparaChequeEstado(chqIdle, continuar);
    // The bank, the value and the date are all turned into fields before the first command, so a
    // bad bank or a value too large leaves the printer with nothing loaded.
    bool ok = false;
    const int banco = Banco.trimmed().toInt(&ok);
    if (!ok)
        throw EVOZaECFCMDInvalido(QStringLiteral("Banco inválido: ") + Banco);
    const QByteArray favorecido = plat::TextoParaAnsi(Favorecido.trimmed().left(65));
    const QByteArray cidade = plat::TextoParaAnsi(Cidade.trimmed().left(25));
    const QByteArray observacao = plat::TextoParaAnsi(Observacao.trimmed().left(80));
    const QByteArray data = Data.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    // The sign is dropped, as Centavos refuses a negative amount.
    const QByteArray valor = Centavos(Valor < Decimal(0) ? -Valor : Valor, 12);
    const QByteArray codBanco = Digitos(banco, 3);

    EnviaComando(ComandoESC(0xBE) + "20");
    EnviaComando(QByteArray(1, ESC) + 'b' + codBanco);
    EnviaComando(QByteArray(1, ESC) + 'c' + cidade + FF);
    EnviaComando(QByteArray(1, ESC) + 'd' + data);
    EnviaComando(QByteArray(1, ESC) + 'f' + favorecido + FF);

    fsAguardaImpressao = true;
    // Bank, city, date and payee are already in the printer; the value is held back until the
    // application agrees. A refusal at this point must cancel, or those fields would stay loaded.
    DisparaChequeEstado(chqPosicione, continuar);
    if (!continuar) {
        CancelaImpressaoCheque();
        return;
    }
    DisparaChequeEstado(chqImprimindo, continuar);
    EnviaComando(QByteArray(1, ESC) + 'v' + valor);
    DisparaChequeEstado(chqRetire, continuar);

    // The note is a stage of its own after the cheque, with a second chance to refuse; an empty
    // note skips it.
    if (!observacao.isEmpty()) {
        fsAguardaImpressao = true;
        DisparaChequeEstado(chqAutenticacao, continuar);
        if (continuar)
            EnviaComando(QByteArray(1, ESC) + 't' + observacao + FF);
        else
            CancelaImpressaoCheque();
    }
}

void TVOZaECFDaruma::CancelaImpressaoCheque()
{
    EnviaComando(QByteArray(1, ESC) + "mE");
}

void TVOZaECFDaruma::IdentificaOperador(const QString& Nome)
{
    const QByteArray nome = Preenchido(plat::TextoParaAnsi(Nome), 20);
    if (fpMFD)
        EnviaComando(ComandoFS('C', 0xD1) + nome);
    else
        EnviaComando(ComandoESC(0xDA) + "O" + nome);
}

void TVOZaECFDaruma::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    // Both fields have 42 fixed bytes and the MD5 goes first, the reverse of the order of the
    // parameters.
    EnviaComando(ComandoFS('C', 0xD6) + Preenchido(MD5.toLatin1(), 42) +
                 Preenchido(plat::TextoParaAnsi(NomeVersao), 42));
    // The maker's library keeps its own copy for the files it writes; it never fails this.
    IdentificaPAFDLL(NomeVersao, MD5);
}

bool TVOZaECFDaruma::DecodificaTexto(QChar Operacao, const QString& Texto, QString& Resposta)
{
    if (!fpMFD)
        throw EVOZaECFErro(QStringLiteral("A Impressora não suporta este comando ! "));
    const int versao = NumVersaoInt();
    // The version must be above the limit, not equal to it: 10400 is refused on the fs600 pair and
    // 10401 accepted. Models not named here are refused whatever their version.
    const bool permite = ((fsModeloDaruma == fs600 || fsModeloDaruma == fs600USB) && versao > 10400) ||
                         ((fsModeloDaruma == fs700L || fsModeloDaruma == fs700H || fsModeloDaruma == fs700M) &&
                          versao > 10000);
    if (!permite)
        throw EVOZaECFErro(QStringLiteral("Versão do Firmeware da Impressora não suporta este comando ! "));
    const QByteArray r =
        EnviaComando(ComandoFS('F', 0xF4) + QString(Operacao).toLatin1() + plat::TextoParaAnsi(Texto) + FF, 10);
    // Nine bytes before the text and three after it are dropped: a reply of 20 bytes keeps 8. The
    // qMax matters because mid takes a negative length as all that remains, which would return the
    // tail of a short reply as text.
    Resposta = QString::fromLatin1(r.mid(9, qMax(0, int(r.size()) - 12)));
    // False for operation 'V' when the text is "0"; in the other cases the result is true and the
    // answer is in Resposta.
    return !(Operacao == QLatin1Char('V') && Resposta == QLatin1String("0"));
}

// The value asked for is ignored, here and for the quantity below, so a caller cannot change the
// scale VendeItem uses for its digits.
void TVOZaECFDaruma::SetDecimaisPreco(int Value)
{
    Q_UNUSED(Value);
}

void TVOZaECFDaruma::SetDecimaisQtd(int Value)
{
    Q_UNUSED(Value);
}

bool TVOZaECFDaruma::PreVendaHabilitada() const
{
    // Rests on the declared order of the models, like the choice of command in VendeItem.
    return fpModoPreVenda && fsModeloDaruma > fs700M;
}

void TVOZaECFDaruma::ZeraControleCupom()
{
    // Made unknown and not zero: EfetuaPagamento tells the two apart and asks the printer for the
    // total when there is no value.
    fsTotalAPagar.reset();
    fsEmPagamento = false;
    fsRet244.clear();
}

void TVOZaECFDaruma::ValidaIndiceBMP(int& IndiceBMP, const QByteArray& Texto)
{
    // The index is taken by reference because a bar code in the text sets it to zero for the
    // caller. A negative one passes through and means no picture, since the callers test for
    // values above zero.
    if (IndiceBMP > 5)
        throw EVOZaECFErro(QStringLiteral("Indice do bitmap deve ser um valor entre 1 e 5, ou 0 para nenhum."));
    // a bar code takes the place of the picture
    if (IndiceBMP > 0 && PossuiTagCodBarra(QString::fromLatin1(Texto)))
        IndiceBMP = 0;
}
