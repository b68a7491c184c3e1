// The NCR driver's receipt, state, counters and totals, and its rate and payment tables.
#include "VOZaECFNCR.h"

#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>

#include <TextoAnsi.h>

#include <QDate>
#include <QTime>

namespace {

using plat::Decimal;

// The result is in the bytes that go on the wire, so the cuts FechaCupom makes on it count bytes,
// while VendeItem cuts its texts in characters before converting them.
QByteArray Ansi(const QString& t)
{
    return plat::TextoParaAnsi(t);
}

}  // namespace

// --- the receipt -------------------------------------------------------------------------------------

void TVOZaECFNCR::AbreCupom()
{
    Comando(21, {"4"});
}

// The sale goes out as command 30, and a discount or surcharge follows as a command of its own,
// when the item is already registered. Example for the total: 1.5 x 3.33 = 4.995 is cut to 4.99;
// rounding it up to 5.00 would no longer match what the printer computes.
void TVOZaECFNCR::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                            const Decimal& Qtd, const Decimal& ValorUnitario, const Decimal& ValorDescontoAcrescimo,
                            const QString& Unidade, const QString& TipoDescontoAcrescimo,
                            const QString& DescontoAcrescimo, int)
{
    // The printer takes the item's total, and it must be the quantity times the price cut to the
    // cent, as the printer itself computes it.
    const Decimal total = (Qtd * ValorUnitario)
                              .arredondado(9, Decimal::Arredondamento::MeioParaCima)
                              .arredondado(2, Decimal::Arredondamento::Truncar);

    QByteArray tipo, aliquota;
    bool numero = false;
    const int n = AliquotaECF.trimmed().toInt(&numero);
    // A number is a 1-based position in the loaded rate table: "2" picks entry [1]. The printer is
    // sent that entry's rate, not its position, so a position outside the table is refused before
    // anything is sent.
    if (numero) {
        TVOZaECFAliquotas* lista = Aliquotas();
        if (!lista || n < 1 || n > lista->Count())
            throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota não encontrada: ") + AliquotaECF);
        tipo = "1";
        aliquota = (*lista)[n - 1]->Aliquota.paraTextoBrasil(2, true).toLatin1();
    } else {
        const QString c = AliquotaECF.trimmed().left(1).toUpper();
        // Only the first letter counts, in either case. Anything but F or N, an empty text
        // included, goes as "2", and these three types carry a zero rate.
        tipo = c == QLatin1String("F") ? "3" : c == QLatin1String("N") ? "4" : "2";
        aliquota = "0,00";
    }

    Comando(30, {Ansi(Codigo.left(14)), Ansi(Descricao.left(233)), ncr::Numero(Qtd), Ansi(Unidade.left(3)),
                 ncr::Numero(ValorUnitario), ncr::Numero(total), tipo, aliquota});

    // Zero or a negative value sends no second command; the direction comes from
    // DescontoAcrescimo, not from the sign.
    if (ValorDescontoAcrescimo.sinal() > 0) {
        Decimal valor = ValorDescontoAcrescimo;
        // The percentage is taken on the cut total, so it matches the item as registered: 10 on a
        // total of 4.99 gives 0.499, rounded half up to 0.50 and sent as "0,5".
        if (TipoDescontoAcrescimo == QLatin1String("%"))
            valor = (total * valor).dividido(Decimal(100), 2, Decimal::Arredondamento::MeioParaCima);
        // "D", in either case and with blanks around it, selects 31; every other text selects 33.
        Comando(DescontoAcrescimo.trimmed().toUpper() == QLatin1String("D") ? 31 : 33, {"0", ncr::Numero(valor)});
    }
}

// The sign chooses the command and the parameter carries the amount without it: -5.00 sends 38
// with "5", 5.00 sends 40 with "5". The adjustment goes before command 36; zero sends 36 alone.
// The footer message is not used by this driver.
void TVOZaECFNCR::SubtotalizaCupom(const Decimal& DescontoAcrescimo, const QByteArray&)
{
    if (!DescontoAcrescimo.ehZero())
        Comando(DescontoAcrescimo.sinal() < 0 ? 38 : 40,
                {ncr::Numero(DescontoAcrescimo.sinal() < 0 ? -DescontoAcrescimo : DescontoAcrescimo)});
    Comando(36);
}

void TVOZaECFNCR::EfetuaPagamento(const QString& CodFormaPagto, const Decimal& Valor, const QByteArray& Observacao,
                                  bool, int)
{
    // The method's code is converted from text here, while Observacao is already bytes and is
    // passed on as it came.
    Comando(42, {Ansi(CodFormaPagto), "1", ncr::Numero(Valor), Observacao});
}

// Closing takes up to three commands in a fixed order: the consumer's data, the message lines,
// then 22, which closes the document.
void TVOZaECFNCR::FechaCupom(const QByteArray& Observacao, int)
{
    const TVOZaECFConsumidor& c = *fpConsumidor;
    if (!c.Enviado()) {
        const QByteArray endereco = Ansi(c.Endereco());
        // The address is split over two fields of 40 and 39 bytes: one of 60 bytes gives 40 and
        // 20, and whatever is past byte 79 is dropped.
        Comando(207, {Ansi(c.Documento()).left(20), Ansi(c.Nome()).left(30), endereco.left(40), endereco.mid(40, 39)});
        // Marked only after the command has returned. If the printer refuses it, the exception
        // leaves the mark unset and the next attempt to close sends the data again.
        fpConsumidor->SetEnviado(true);
    }
    if (!Observacao.trimmed().isEmpty()) {
        // The printer keeps two lines of message; the rest does not fit.
        const QList<QByteArray> linhas = QuebraPalavras(Observacao, 42);
        // value(0) gives an empty line when the wrapping returns none, and the second parameter is
        // added only when there is a second line.
        QList<QByteArray> params{linhas.value(0)};
        if (linhas.size() > 1)
            params << linhas[1];
        Comando(233, params);
    }
    Comando(22);
}

// The receipt number passed in is ignored: the printer cancels the document it holds as current or
// last. Command 68 is asked first, so that with nothing to cancel the error comes before any
// reversal is sent.
void TVOZaECFNCR::CancelaCupom(int)
{
    Comando(68);
    if (fsNCRResposta->Campo(0) == "0")
        throw EVOZaECFErro(QStringLiteral("Não existe documento para ser cancelado."));
    // A payment whose linked receipt was printed: that receipt is reversed first.
    const QByteArray seq = AchaSeqPagamento(QString());
    if (!seq.isEmpty()) {
        // The reversal opens a document of its own, closed by the 22 below; only then is the
        // receipt itself cancelled with 37.
        Comando(211, {seq, "1", "0"});
        Comando(22);
    }
    Comando(37);
}

void TVOZaECFNCR::CancelaItemVendido(int NumItem)
{
    Comando(35, {QByteArray::number(NumItem)});
}

// Command 224 gives the number of entries, in field 0 for a search without a method and in field 2
// for one by method. Each entry is then read with 225, counting from 1. A count that does not read
// becomes 0, so the result is empty. The code is compared exactly, without trimming.
QByteArray TVOZaECFNCR::AchaSeqPagamento(const QString& CodFormaPagto)
{
    Comando(224);
    const QByteArray codigo = Ansi(CodFormaPagto);
    const int n = fsNCRResposta->Campo(codigo.isEmpty() ? 0 : 2).trimmed().toInt();
    for (int i = 1; i <= n; ++i) {
        Comando(225, {QByteArray::number(i)});
        const TVOZaECFNCRResposta& r = *fsNCRResposta;
        if (codigo.isEmpty() ? r.Campo(2) == "2" : r.Campo(3) == codigo)
            return r.Campo(0);
    }
    return {};
}

// --- counters and totals -----------------------------------------------------------------------------

QString TVOZaECFNCR::GetNumCupom()
{
    // The parameter of command 220 selects the counter, and the other getters using it differ only
    // in that. The text is returned as it came, leading zeros included.
    Comando(220, {"02"});
    return QString::fromLatin1(fsNCRResposta->Campo(0));
}

QString TVOZaECFNCR::GetNumCCF()
{
    Comando(220, {"05"});
    return QString::fromLatin1(fsNCRResposta->Campo(0));
}

QString TVOZaECFNCR::GetNumCRO()
{
    Comando(220, {"01"});
    return QString::fromLatin1(fsNCRResposta->Campo(0));
}

QString TVOZaECFNCR::GetNumCRZ()
{
    Comando(220, {"03"});
    return QString::fromLatin1(fsNCRResposta->Campo(0));
}

QString TVOZaECFNCR::GetNumCOOInicial()
{
    // The parameter is the same "02" as in GetNumCupom; it is the command, 221 instead of 220,
    // that makes it a different number.
    Comando(221, {"02"});
    return QString::fromLatin1(fsNCRResposta->Campo(0));
}

QString TVOZaECFNCR::GetNumECF()
{
    Comando(7);
    return QString::fromLatin1(fsNCRResposta->Campo(0));
}

QString TVOZaECFNCR::GetNumSerie()
{
    Comando(1);
    return QString::fromLatin1(fsNCRResposta->Campo(0));
}

QString TVOZaECFNCR::GetNumVersao()
{
    Comando(189, {"0"});
    const TVOZaECFNCRResposta& r = *fsNCRResposta;
    // Three fields joined by dots, such as "1", "0" and "2" into "1.0.2".
    return QString::fromLatin1(r.Campo(0) + '.' + r.Campo(1) + '.' + r.Campo(2));
}

QString TVOZaECFNCR::GetNumLoja()
{
    // One reply brings the store number and both registrations, so all three are kept and the
    // printer is asked again only while the store number is empty.
    if (fsNumLoja.isEmpty()) {
        Comando(3, {"0"});
        const TVOZaECFNCRResposta& r = *fsNCRResposta;
        fsNumLoja = QString::fromLatin1(r.Campo(0));
        fsCNPJ = plat::AnsiParaTexto(r.Campo(1));
        fsIE = plat::AnsiParaTexto(r.Campo(2));
    }
    return fsNumLoja;
}

QString TVOZaECFNCR::GetCNPJ()
{
    // GetNumLoja fills this field as a side effect. If the store number is already known, it sends
    // nothing and an empty field stays empty.
    if (fsCNPJ.isEmpty())
        GetNumLoja();
    return fsCNPJ;
}

QString TVOZaECFNCR::GetIE()
{
    if (fsIE.isEmpty())
        GetNumLoja();
    return fsIE;
}

Decimal TVOZaECFNCR::GetGrandeTotal()
{
    // The parameter of command 69 selects the total. The field is in cents, so "12345" reads as
    // 123.45.
    Comando(69, {"10"});
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetTotalAcrescimos()
{
    Comando(69, {"08"});
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetTotalCancelamentos()
{
    Comando(69, {"09"});
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetTotalDescontos()
{
    Comando(69, {"07"});
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetTotalSubstituicaoTributaria()
{
    Comando(69, {"02"});
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetTotalIsencao()
{
    Comando(69, {"01"});
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetTotalNaoTributado()
{
    Comando(69, {"03"});
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetVendaBruta()
{
    Comando(71, {"10"});
    // Taken out of the reply now, because GetGrandeTotal sends a command of its own and replaces
    // it. With 1200.00 here and a grand total of 1500.00 the result is 300.00; the subtraction is
    // turned round when needed, so it is not negative.
    const Decimal inicio = ncr::Centavos(fsNCRResposta->Campo(0));
    const Decimal gt = GetGrandeTotal();
    return gt >= inicio ? gt - inicio : inicio - gt;
}

Decimal TVOZaECFNCR::GetSubtotal()
{
    try {
        Comando(70, {"95"});
    } catch (const EVOZaECFSemResposta& e) {
        // With no document open the refusal is an ordinary answer and gives an empty Decimal; any
        // other refusal goes on to the caller.
        if (NadaAberto(e))
            return {};
        throw;
    }
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

Decimal TVOZaECFNCR::GetTotalPago()
{
    try {
        Comando(70, {"98"});
    } catch (const EVOZaECFSemResposta& e) {
        if (NadaAberto(e))
            return {};
        throw;
    }
    return ncr::Centavos(fsNCRResposta->Campo(0));
}

// --- clock, dates and flags --------------------------------------------------------------------------

namespace {

// ddmmyy with the year in this century; null when it does not read.
QDate DataNCR(const QByteArray& t)
{
    if (t.size() != 6)
        return {};
    bool okD = false, okM = false, okA = false;
    const int d = t.left(2).toInt(&okD), m = t.mid(2, 2).toInt(&okM), a = t.mid(4, 2).toInt(&okA);
    // "310124" gives 31 January 2024. Digits that form no date, such as "000000", give an invalid
    // QDate, so callers must test isValid().
    return okD && okM && okA ? QDate(2000 + a, m, d) : QDate();
}

QTime HoraNCR(const QByteArray& t)
{
    if (t.size() != 6)
        return {};
    bool okH = false, okM = false, okS = false;
    const int h = t.left(2).toInt(&okH), m = t.mid(2, 2).toInt(&okM), s = t.mid(4, 2).toInt(&okS);
    return okH && okM && okS ? QTime(h, m, s) : QTime();
}

}  // namespace

QDateTime TVOZaECFNCR::GetDataHora()
{
    Comando(12);
    const TVOZaECFNCRResposta& r = *fsNCRResposta;
    // Kept for GetHorarioVerao, and stored before the checks below, so it is refreshed even when
    // the date or time is refused.
    fsHorarioVerao = QString::fromLatin1(r.Campo(2));
    const QDate data = DataNCR(r.Campo(0));
    const QTime hora = HoraNCR(r.Campo(1));
    if (!data.isValid() || !hora.isValid())
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\n\nData/Hora inválida: ")
                                      .arg(ModeloStr()) +
                                  QString::fromLatin1(r.Campo(0) + ' ' + r.Campo(1)));
    return QDateTime(data, hora);
}

bool TVOZaECFNCR::GetHorarioVerao()
{
    // The printer is asked only while the flag is unknown; after that the value left by the last
    // GetDataHora is used.
    if (fsHorarioVerao.isEmpty())
        GetDataHora();
    return fsHorarioVerao == QLatin1String("1");
}

QDateTime TVOZaECFNCR::GetDataMovimento()
{
    Comando(65);
    const QByteArray campo = fsNCRResposta->Campo(1);
    // Zeros mean that no day is open and give a null date. The test must come before DataNCR,
    // which would find them invalid and lead to the exception.
    if (campo == "000000")
        return {};
    const QDate d = DataNCR(campo);
    if (!d.isValid())
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\n\nData/Hora inválida: ")
                                      .arg(ModeloStr()) +
                                  QString::fromLatin1(campo));
    return QDateTime(d, QTime(0, 0));
}

bool TVOZaECFNCR::GetGavetaAberta()
{
    Comando(67);
    return fsNCRResposta->Campo(0) == "1";
}

bool TVOZaECFNCR::GetPoucoPapel()
{
    Comando(66);
    return fsNCRResposta->Campo(0) == "1";
}

bool TVOZaECFNCR::GetChequePronto()
{
    Comando(66);
    // Same command as GetPoucoPapel, read from field 2 instead of field 0. A missing field reads
    // as empty and so as false.
    return fsNCRResposta->Campo(2) == "1";
}

TVOZaECFEstado TVOZaECFNCR::GetEstado()
{
    // An inactive driver answers without sending anything.
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    TVOZaECFEstado estado = estDesconhecido;
    Comando(65);
    // Both fields are copied because the commands below replace the shared reply.
    const QByteArray situacao = fsNCRResposta->Campo(0);
    const QByteArray movimento = fsNCRResposta->Campo(1);
    if (situacao == "9") {
        estado = estRequerZ;
    } else if (situacao == "1" && movimento == "000000") {
        // No day open: the day of the last Z is closed until 02:00 of the next, then the X reading
        // that opens a new day is due.
        Comando(60);
        const QByteArray ultimo = fsNCRResposta->Campo(1);
        // Stays null when the printer has no last date, and the X reading is then due at once. For
        // a last date of "100324" the limit is 11 March 2024 at 02:00: at 01:30 that day, or at
        // 02:00 exactly, the state is blocked, and a second later the X is due.
        QDateTime limite;
        if (ultimo != "000000") {
            const QDate d = DataNCR(ultimo);
            if (!d.isValid())
                throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\n\nData/Hora inválida: ")
                                              .arg(ModeloStr()) +
                                          QString::fromLatin1(ultimo));
            limite = QDateTime(d.addDays(1), QTime(2, 0));
        }
        // The printer's own clock is compared, not the computer's.
        const QDateTime agora = GetDataHora();
        estado = !limite.isValid() || agora > limite ? estRequerX : estBloqueada;
    }
    Comando(64);
    if (estado == estDesconhecido) {
        const QByteArray documento = fsNCRResposta->Campo(0);
        // Compared as text, which orders correctly because the phase is written with two digits.
        // The phase is tested before the document type, so document "04" in phase "05" is in
        // payment, not in sale; "15" is free whatever the phase. Combinations not listed stay
        // unknown.
        const QByteArray fase = fsNCRResposta->Campo(1);
        if (documento == "15")
            estado = estLivre;
        else if (fase >= "04")
            estado = estPagamento;
        else if (documento == "04")
            estado = estVenda;
        else if (documento == "14")
            estado = estRelatorio;
        else if (documento == "07" || documento == "09")
            estado = estNaoFiscal;
    }
    fpEstado = estado;
    return estado;
}

// --- rates and payment methods -----------------------------------------------------------------------

void TVOZaECFNCR::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    Comando(160, {"1"});
    const int n = fsNCRResposta->Campo(0).trimmed().toInt();
    for (int i = 1; i <= n; ++i) {
        const QByteArray indice = QByteArray::number(i).rightJustified(2, '0');
        Comando(161, {"1", indice});
        const Decimal aliquota = ncr::Centavos(fsNCRResposta->Campo(0));
        // The total is asked for by the rate, not by the index: a field "1800" becomes 18.00 and
        // is sent as "18". The rate was taken out of the reply before this command replaces it.
        Comando(72, {"1", ncr::Numero(aliquota)});
        // This total comes as a number with its decimals, not in cents.
        bool ok = false;
        // Read from field 1, not field 0; a text that is not a number counts as an empty total
        // instead of stopping the load.
        Decimal total = Decimal::deTextoBrasil(QString::fromLatin1(fsNCRResposta->Campo(1).trimmed()), &ok);
        if (!ok)
            total = Decimal();
        TVOZaECFAliquota* a = fpAliquotas->New();
        a->Indice = QString::fromLatin1(indice);
        a->Aliquota = aliquota;
        a->SetTipo(QLatin1Char('T'));
        a->Total = total;
    }
}

void TVOZaECFNCR::LerTotaisAliquota()
{
    // Each rate's total is read along with the rate, so refreshing the totals means loading the
    // whole table again.
    CarregaAliquotas();
}

void TVOZaECFNCR::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    try {
        Comando(167);
        const int n = fsNCRResposta->Campo(0).trimmed().toInt();
        Comando(168);
        for (int i = 0; i < n; ++i) {
            // Takes no parameter: the printer itself moves through its list, from the 168 sent
            // before the loop. The index is copied out, since the 166 that fetches the details
            // replaces the reply.
            Comando(169);
            const QByteArray indice = fsNCRResposta->Campo(0);
            Comando(166, {indice});
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            f->Indice = QString::fromLatin1(indice);
            f->PermiteVinculado = fsNCRResposta->Campo(0) == "1";
            f->Descricao = plat::AnsiParaTexto(fsNCRResposta->Campo(1));
        }
    } catch (...) {
        // Half a list would pass for the printer's: the next use loads it again.
        fpFormasPagamentos.reset();
        throw;
    }
}
