// The Z-reduction data of the ESC/ECF driver.
#include "VOZaECFEscECFReducaoZ.h"

#include "VOZaECFEscECF.h"
#include "VOZaECFEscECFEstado.h"

#include <TextoAnsi.h>
#include <VOZaECFDono.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <QDate>
#include <QList>
#include <QTime>

#include <memory>

using escecf::Inteiro;

namespace escecf_z {

// A field the walk or the register needs that the printer did not send.
const QString& campo(const QStringList& P, qsizetype i)
{
    // QStringList::at does not check its index itself in release builds, so a reply shorter than
    // expected ends in an exception here. The Epson walk computes its positions from counts in the
    // reply, which is why any index has to be expected.
    if (i < 0 || i >= P.size())
        throw EVOZaECFErro(QStringLiteral("Índice de lista fora dos limites (%1)").arg(i));
    return P.at(i);
}

// A number with a point or a comma as its decimal separator.
plat::Decimal decimal(const QString& t, bool* ok)
{
    // A comma simply becomes a point, so a text with thousands separators must lose them first:
    // "1.500,00" would turn into "1.500.00". LerDadosZPorLeituraMF removes its points before
    // calling.
    QString s = t.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return plat::Decimal::deTexto(s, ok);
}

// The registers carry amounts as whole cents.
plat::Decimal centavos(const QString& t, const plat::Decimal& padrao)
{
    // The default is in cents as well, because it passes through the same division: "12345" gives
    // 123.45, and an unreadable text with the default -100 gives -1.
    bool ok = false;
    const plat::Decimal v = decimal(t, &ok);
    return (ok ? v : padrao).dividido(100, 2);
}

// An unreadable amount counts as zero here, so it cannot be told from a real zero;
// ValorTotalizadorZ uses centavos with -100 where that difference matters.
plat::Decimal montante(const QString& t) { return centavos(t, 0); }

// A member not read yet (below 0) or still zero takes the amount; otherwise it grows by it.
void somar(plat::Decimal& membro, const plat::Decimal& valor)
{
    // A member at -1 that receives 5 becomes 5, not 4.
    membro = (membro.sinal() > 0 ? membro : plat::Decimal(0)) + valor;
}

// The text is day, month, four-digit year and, with comHora, hour, minute and second, two digits
// each and without separators. A part that is not a number becomes -1, which makes the date or
// time invalid and ends in the exception.
QDateTime dataHora(const QString& t, bool comHora)
{
    const QDate d(Inteiro(t.mid(4, 4), -1), Inteiro(t.mid(2, 2), -1), Inteiro(t.left(2), -1));
    QTime h(0, 0);
    if (comHora)
        h = QTime(Inteiro(t.mid(8, 2), -1), Inteiro(t.mid(10, 2), -1), Inteiro(t.mid(12, 2), -1));
    if (!d.isValid() || !h.isValid())
        throw EVOZaECFErro(QStringLiteral("'%1' não é uma data válida").arg(t));
    return QDateTime(d, h);
}

// Ties a member of the Z data to its three totalizer codes, so one loop serves the six non-taxed
// totals.
struct Grupo {
    plat::Decimal TVOZaECFDadosRZ::* membro;
    const char* codigos[3];
};

// The order of the codes within a row matters: preencherNaoTributados assigns the first and adds
// the other two.
const Grupo gruposNaoTributados[] = {
    {&TVOZaECFDadosRZ::SubstituicaoTributariaICMS, {"F1", "F2", "F3"}},
    {&TVOZaECFDadosRZ::NaoTributadoICMS, {"N1", "N2", "N3"}},
    {&TVOZaECFDadosRZ::IsentoICMS, {"I1", "I2", "I3"}},
    {&TVOZaECFDadosRZ::SubstituicaoTributariaISSQN, {"FS1", "FS2", "FS3"}},
    {&TVOZaECFDadosRZ::NaoTributadoISSQN, {"NS1", "NS2", "NS3"}},
    {&TVOZaECFDadosRZ::IsentoISSQN, {"IS1", "IS2", "IS3"}},
};

// The first code of a group sets its member, the others add to it; a negative value was not read.
void preencherNaoTributados(TVOZaECFDadosRZ& Z, const std::function<plat::Decimal(const QString&)>& valor)
{
    for (const Grupo& g : gruposNaoTributados) {
        for (int k = 0; k < 3; ++k) {
            const plat::Decimal v = valor(QLatin1String(g.codigos[k]));
            // With 10 for "F1", -1 for "F2" and 5 for "F3" the member ends at 15. If the first
            // code is missing too, the member keeps its former value and somar starts it from zero
            // when that was negative.
            if (v.sinal() < 0)
                continue;
            if (k == 0)
                Z.*g.membro = v;
            else
                somar(Z.*g.membro, v);
        }
    }
}

// A copy of each rate, its total the day's when the source has one.
void preencherAliquotas(TVOZaECFDadosRZ& Z, const TVOZaECFAliquotas* aliquotas,
                        const std::function<plat::Decimal(const TVOZaECFAliquota&)>& valor)
{
    if (!aliquotas)
        return;
    for (int i = 0; i < aliquotas->Count(); ++i) {
        const TVOZaECFAliquota& a = *(*aliquotas)[i];
        auto copia = std::make_unique<TVOZaECFAliquota>();
        copia->Assign(a);
        const plat::Decimal v = valor(a);
        // Zero is a real total and is stored; a negative answer leaves the total that Assign
        // copied from the driver's rate.
        if (v.sinal() >= 0)
            copia->Total = v;
        // Z becomes the owner of the copy; the driver's own rate list stays unchanged.
        Z.AdicionaAliquota(std::move(copia));
    }
}

} // namespace escecf_z

QString TVOZaECFEscECFReducaoZ::GetDadosUltimaReducaoZ(TVOZaECFDadosRZ& Z, const QString& NumCRZ)
{
    // The counter arrives padded, so "000012" becomes 12 and the register is asked for as "17|12".
    // A text that is not a number stops here, before anything is sent to the printer.
    bool ok = false;
    const int crz = NumCRZ.trimmed().toInt(&ok);
    if (!ok || crz < 0)
        throw EVOZaECFErro(QStringLiteral("Erro ao obter CRZ atual"));

    // The printer may answer the register empty while it is still writing the reduction.
    fsCampos.clear();
    // At most three readings, ending with the first that brings fields. An error reply is not
    // retried: it throws at once with the printer's own text.
    for (int leitura = 0; leitura < 3 && fsCampos.isEmpty(); ++leitura) {
        fsCampos = LerRegistro(QStringLiteral("17|%1").arg(crz));
        const QString texto = fsCampos.join(QLatin1Char('\n'));
        if (texto.left(5).toUpper() == QLatin1String("ERRO:"))
            throw EVOZaECFErro(texto);
    }
    if (fsCampos.isEmpty())
        throw EVOZaECFErro(QStringLiteral("Erro ao obter Dados da Redução Z: %1").arg(crz));

    // The first field names the reduction the printer actually answered with. An unreadable one
    // counts as 0, which on a Bematech leads to the fiscal-memory reading unless reduction 0 was
    // asked for.
    const int lido = Inteiro(escecf_z::campo(fsCampos, 0), 0);
    if (Marca == marBematech && lido != crz) {
        // The Z register holds only the last reduction: an older one is read from the fiscal memory.
        LerDadosZPorLeituraMF(Z, crz);
        LerGrandeTotal(Z);
    } else {
        // Fields have fixed positions up to 13; field 6 is not used. The totalizers are searched
        // by name instead, and that search runs over fsCampos, so fsCampos must still hold the
        // reply to register 17 at that point.
        const QStringList P = fsCampos;
        Z.CRZ = lido;
        Z.SetDataDoMovimento(escecf_z::dataHora(escecf_z::campo(P, 1), false));
        Z.DataHoraEmissao = escecf_z::dataHora(escecf_z::campo(P, 2), true);
        Z.CRO = Inteiro(escecf_z::campo(P, 3), 0);
        // Kept as text, so leading zeros survive, unlike the final counter on the next line.
        Z.NumeroCOOInicial = escecf_z::campo(P, 4).toLatin1();
        Z.COO = Inteiro(escecf_z::campo(P, 5), 0);
        Z.ValorVendaBruta = escecf_z::montante(escecf_z::campo(P, 7));
        Z.DescontoICMS = escecf_z::montante(escecf_z::campo(P, 8));
        Z.AcrescimoICMS = escecf_z::montante(escecf_z::campo(P, 9));
        Z.CancelamentoICMS = escecf_z::montante(escecf_z::campo(P, 10));
        Z.DescontoISSQN = escecf_z::montante(escecf_z::campo(P, 11));
        Z.AcrescimoISSQN = escecf_z::montante(escecf_z::campo(P, 12));
        Z.CancelamentoISSQN = escecf_z::montante(escecf_z::campo(P, 13));
        // The type letter and the rate together identify a totalizer, since several rates share
        // one letter.
        escecf_z::preencherAliquotas(Z, Aliquotas, [this](const TVOZaECFAliquota& a) {
            return ValorTotalizadorZ(QString(a.Tipo()), a.Aliquota);
        });
        escecf_z::preencherNaoTributados(Z, [this](const QString& codigo) { return ValorTotalizadorZ(codigo, 0); });
        // This has to follow preencherNaoTributados: the Epson register adds to the non-taxed
        // members, and the assignment of each group's first code would otherwise wipe those
        // additions. The grand total comes from the same Epson register, so register 8 is not read
        // there.
        if (Marca == marEpson)
            LerRegistroEpson(Z, crz);
        else
            LerGrandeTotal(Z);
    }
    // Runs after all amounts are in place and before the text is built from them.
    Z.CalculaValoresVirtuais();
    return Z.MontaDadosReducaoZ();
}

// Looks for name, rate and amount in three consecutive fields: with "T", "1800", "12345" the name
// "T" at rate 18 gives 123.45. The answer -1 means absent, so callers test the sign and let zero
// pass as a real amount.
plat::Decimal TVOZaECFEscECFReducaoZ::ValorTotalizadorZ(const QString& Nome, const plat::Decimal& Aliquota) const
{
    const QStringList& P = fsCampos;
    // A Daruma's non-taxed totalizer is a pair: the register's last pair has no third field.
    const bool par = Aliquota.ehZero() && Marca == marDaruma;
    // The search moves one field at a time instead of in threes, so it does not depend on where
    // the totalizers begin. The bound keeps the amount's index inside the list.
    for (qsizetype i = 0; i + (par ? 1 : 2) < P.size(); ++i) {
        if (P.at(i) != Nome)
            continue;
        QString valor;
        if (par) {
            valor = P.at(i + 1);
        } else {
            const QString& t = P.at(i + 1);
            // "1800" and "18,00" are both 18 %.
            const plat::Decimal taxa = t.contains(QLatin1Char('.')) || t.contains(QLatin1Char(','))
                                           ? escecf_z::decimal(t, nullptr)
                                           : plat::Decimal(Inteiro(t, 0)).dividido(100, 2);
            // The same letter with another rate is a different totalizer, so the search goes on.
            if (taxa != Aliquota)
                continue;
            valor = P.at(i + 2);
        }
        // The -100 cents become -1, so an unreadable amount is reported just like a missing
        // totalizer.
        return escecf_z::centavos(valor, -100);
    }
    return -1;
}

void TVOZaECFEscECFReducaoZ::LerGrandeTotal(TVOZaECFDadosRZ& Z)
{
    Z.ValorGrandeTotal = escecf_z::montante(escecf_z::campo(LerRegistro(QStringLiteral("8")), 3));
}

void TVOZaECFEscECFReducaoZ::LerRegistroEpson(TVOZaECFDadosRZ& Z, int CRZ)
{
    // The positions below hold for this reply only. An index past its end throws in campo, while a
    // count that is not a number is taken as 0, an empty list.
    const QStringList P = LerRegistro(QStringLiteral("99|30&%1").arg(CRZ));
    const auto n = [&](qsizetype i) { return qsizetype(Inteiro(escecf_z::campo(P, i), 0)); };

    // The register is a chain of counted lists: each count tells how far the next part lies.
    qsizetype p = n(4) * 3 + 5;
    // From a count, the step passes its groups of three and one more field to reach the next
    // count. With 2 in field 4, p starts at 11; with 1 in field 11 it moves to 1 * 3 + 11 + 2 =
    // 16. The fourth list has groups of two.
    p = n(p) * 3 + p + 2;
    p = n(p) * 3 + p + 2;
    p = n(p) * 2 + p + 2;
    Z.GNF = int(n(p));
    // Each step changes p for the lines after it, so these lines cannot be reordered. Counted from
    // the GNF field, the others lie at +3, +4, +5, +6 and +8, and the grand total at +11.
    Z.CCF = int(n(p += 3));
    Z.CFD = int(n(p += 1));
    Z.CCDC = int(n(p += 1));
    Z.GRG = int(n(p += 1));
    Z.CFC = int(n(p += 2));
    Z.ValorGrandeTotal = escecf_z::montante(escecf_z::campo(P, p += 3));

    p += 14;
    p = n(p) * 3 + p + 2;
    p = n(p) * 3 + p + 3;
    // The count is followed by all the codes and then by all the amounts. With a count of 3, codes
    // are at p+1 to p+3 and amounts at p+4 to p+6, so code k pairs with the field icms places
    // later.
    const qsizetype icms = n(p);
    for (qsizetype k = 1; k <= icms; ++k) {
        const QString codigo = escecf_z::campo(P, p + k).left(1);
        const plat::Decimal v = escecf_z::montante(escecf_z::campo(P, p + k + icms));
        if (codigo == QLatin1String("F"))
            escecf_z::somar(Z.SubstituicaoTributariaICMS, v);
        else if (codigo == QLatin1String("N"))
            escecf_z::somar(Z.NaoTributadoICMS, v);
        else if (codigo == QLatin1String("I"))
            escecf_z::somar(Z.IsentoICMS, v);
    }
    // Passes the codes and the amounts just read and lands on the count of the second list, which
    // has the same layout.
    p = n(p) * 2 + p + 1;
    const qsizetype issqn = n(p);
    for (qsizetype k = 1; k <= issqn; ++k) {
        // Two letters are compared here because "FS1" and "F1" begin alike.
        const QString codigo = escecf_z::campo(P, p + k).left(2);
        const plat::Decimal v = escecf_z::montante(escecf_z::campo(P, p + k + issqn));
        if (codigo == QLatin1String("FS"))
            escecf_z::somar(Z.SubstituicaoTributariaISSQN, v);
        else if (codigo == QLatin1String("NS"))
            escecf_z::somar(Z.NaoTributadoISSQN, v);
        else if (codigo == QLatin1String("IS"))
            escecf_z::somar(Z.IsentoISSQN, v);
    }
}

void TVOZaECFEscECFReducaoZ::LerDadosZPorLeituraMF(TVOZaECFDadosRZ& Z, int CRZ)
{
    const QStringList L = LeituraMemoriaFiscal(CRZ);
    // The heading is found first, so a line above it that happens to start with the same four
    // digits is not taken for the reduction.
    qsizetype i = 0;
    while (i < L.size() && !L.at(i).startsWith(QLatin1String("CRZ")))
        ++i;
    const QString numero = QStringLiteral("%1").arg(CRZ, 4, 10, QLatin1Char('0'));
    while (i < L.size() && !L.at(i).startsWith(numero))
        ++i;
    // Z is still untouched at this point, as nothing is written before the line is found.
    if (i >= L.size())
        return;

    // The line has fixed columns: the reduction in 0 to 3, CRO in 11 to 13, COO in 16 to 24 and
    // the date from 27. Parts that are not numbers give -1.
    const QString& linha = L.at(i);
    Z.CRZ = Inteiro(linha.mid(0, 4), -1);
    Z.CRO = Inteiro(linha.mid(11, 3), -1);
    Z.COO = Inteiro(linha.mid(16, 9), -1);
    const QString data = linha.mid(27, 19);
    Z.SetDataDoMovimento(
        QDateTime(QDate(Inteiro(data.mid(6, 4), -1), Inteiro(data.mid(3, 2), -1), Inteiro(data.left(2), -1)), QTime(0, 0)));

    // The reading writes amounts as "1.500,00".
    const auto valor = [](QString t) {
        // The points are thousands separators here and must go before the comma becomes the
        // decimal point: "1.500,00" gives 1500.00.
        bool ok = false;
        const plat::Decimal v = escecf_z::decimal(t.remove(QLatin1Char('.')), &ok);
        return ok ? v : plat::Decimal(-1);
    };
    if (i + 2 < L.size()) {
        Z.CFC = Inteiro(L.at(i + 2).left(6), -1);
        Z.ValorVendaBruta = valor(L.at(i + 2).mid(7));
    }

    // A list and not a map, because a name may occur more than once and its order decides which
    // rate receives which amount.
    QList<std::pair<QString, plat::Decimal>> nomeados;
    for (qsizetype j = i + 3; j < L.size() && !L.at(j).contains(QString(40, QLatin1Char('-'))); ++j) {
        // Each line carries two "name=amount" columns of 24 characters; a half without "=" is
        // passed over. A line with 40 hyphens closes the block.
        for (const QString& metade : {L.at(j).left(24), L.at(j).mid(24, 24)}) {
            const qsizetype igual = metade.indexOf(QLatin1Char('='));
            if (igual >= 0)
                nomeados.append({metade.left(igual).trimmed(), valor(metade.mid(igual + 1))});
        }
    }
    // Each name serves once, the first of a name first.
    const auto tomar = [&](const QString& nome) {
        // Taking the entry out gives two equal rates of the same type an amount each, instead of
        // the first one twice.
        for (qsizetype k = 0; k < nomeados.size(); ++k) {
            if (nomeados.at(k).first == nome)
                return nomeados.takeAt(k).second;
        }
        return plat::Decimal(-1);
    };
    const auto preencher = [&](plat::Decimal& membro, const char* nome) {
        const plat::Decimal v = tomar(QLatin1String(nome));
        if (v.sinal() >= 0)
            membro = v;
    };
    preencher(Z.DescontoICMS, "DT");
    preencher(Z.DescontoISSQN, "DS");
    preencher(Z.AcrescimoICMS, "AT");
    preencher(Z.AcrescimoISSQN, "AS");
    preencher(Z.CancelamentoICMS, "CT");
    preencher(Z.CancelamentoISSQN, "CS");
    escecf_z::preencherAliquotas(Z, Aliquotas, [&](const TVOZaECFAliquota& a) {
        // The reading names a rate with two digits before the comma, so type "T" at 7 % is looked
        // up as "T07,00%" and at 18 % as "T18,00%".
        QString taxa = a.Aliquota.paraTextoBrasil(2, false);
        if (taxa.indexOf(QLatin1Char(',')) < 2)
            taxa.prepend(QLatin1Char('0'));
        return tomar(QString(a.Tipo()) + taxa + QLatin1Char('%'));
    });
    escecf_z::preencherNaoTributados(Z, tomar);
}

// --- the driver ------------------------------------------------------------------------------------------

QString TVOZaECFEscECF::GetDadosUltimaReducaoZ()
{
    // The header goes in first because the reader returns the finished text, built from header and
    // amounts together.
    PreencheCabecalhoDadosRZ();
    TVOZaECFEscECFReducaoZ leitor;
    leitor.Aliquotas = Aliquotas();
    leitor.Marca = IsBematech() ? TVOZaECFEscECFReducaoZ::marBematech
                   : IsDaruma() ? TVOZaECFEscECFReducaoZ::marDaruma
                   : IsEpson()  ? TVOZaECFEscECFReducaoZ::marEpson
                                : TVOZaECFEscECFReducaoZ::marOutra;
    // The fields are copied out of the shared reply object, so the next register read does not
    // disturb those already returned.
    leitor.LerRegistro = [this](const QString& Registro) {
        RetornaInfoECF(Registro);
        QStringList campos;
        for (const QByteArray& c : EscECFResposta()->Params())
            campos << plat::AnsiParaTexto(c);
        return campos;
    };
    leitor.LeituraMemoriaFiscal = [this](int CRZ) {
        // The same number as first and last limits the reading to one reduction.
        QStringList linhas;
        LeituraMemoriaFiscalSerial(CRZ, CRZ, linhas, false);
        return linhas;
    };
    // The counter is an argument and so is fetched before the reader starts; its own exchange
    // cannot overwrite the reply to register 17.
    return leitor.GetDadosUltimaReducaoZ(*fpDadosReducaoZClass, fpDono->GetNumCRZ());
}
