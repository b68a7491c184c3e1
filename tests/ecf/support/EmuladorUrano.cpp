/*
 * Emulates a printer that takes text commands opened by ESC "f" and answers with a one-character
 * code or "!" and data. aoReceber() gathers bytes, aoOcioso() finds the end of a command by
 * silence on the line, atender() applies a test's script, and comando() checks the text, changes
 * the state and gives the reply. The receipt in progress lives in the members, the fiscal counters
 * and totals in estado(); gravar() copies the first into the second and saves both, so it comes
 * after the changes. The public methods lock m_mutex themselves and comando() calls some of them
 * with it already held, so that mutex has to be recursive.
 */
#include "EmuladorUrano.h"

#include <QDate>
#include <QStringList>

namespace ecfteste {

// The emulator's own pieces of the wire, apart from the driver's.
namespace uranoemu {

constexpr char ESC = 0x1B;
// The line quiet this long after the last byte: the command is whole.
constexpr qint64 SilencioFimMs = 40;

// The last two digits are the decimals: "0000001234" gives 12.34. `ok` lets the caller tell a
// malformed field from a real zero, as both return zero.
plat::Decimal centavos(const QByteArray& digitos, bool* ok)
{
    *ok = SoDigitos(digitos);
    return *ok ? plat::Decimal::deMantissa(digitos.toLongLong(), 2) : plat::Decimal();
}

// A number as the registers hold it: "." decimals, blank-filled on the left to 21.
QByteArray numero(const plat::Decimal& v)
{
    // Not cut when longer than 21, unlike texto().
    return v.comEscala(2).paraTexto().toLatin1().rightJustified(21, ' ');
}

// Register text fills exactly 21 characters: blanks on the right, and anything longer is cut.
QByteArray texto(const QString& t)
{
    return t.toLatin1().leftJustified(21, ' ', true);
}

// "ddmmyy" of a reading's range, in this century.
QDate data(const QByteArray& ddmmyy)
{
    // Qt reads a two-digit year in the 1900s, so year 24 comes out as 1924 and is moved to 2024.
    // An invalid date is returned invalid, and the reading command then answers "[".
    const QDate d = QDate::fromString(QString::fromLatin1(ddmmyy), QStringLiteral("ddMMyy"));
    return d.isValid() && d.year() < 2000 ? d.addYears(100) : d;
}

// The fiscal memory's lines in the state file: "Urano.MF.<CRZ, 4 digits>=dd/MM/yyyy;COO;gross sales;
// grand total".
const QString PrefixoMF = QStringLiteral("Urano.MF.");

}  // namespace uranoemu

// Sets how leituraSerial() splits a reading. At least one piece is kept because the count is used
// there as a divisor; a negative pause becomes none.
void EmuladorUrano::leituraEmPedacos(int pedacos, int pausaMs)
{
    std::lock_guard trava(m_mutex);
    m_pedacos = qMax(pedacos, 1);
    m_pausaPedacos = qMax(pausaMs, 0);
}

// Builds the reading from the Z lines kept in the state file. The map is sorted by key, so the
// walk starts at the first key with the prefix and stops at the first without it; the CRZ padded
// to four digits makes that order the order of the Zs.
QByteArray EmuladorUrano::textoMemoriaFiscal(const QDate& de, const QDate& ate)
{
    std::lock_guard trava(m_mutex);
    const auto& o = estado().outros;
    QByteArray t = "LEITURA DA MEMORIA FISCAL\r\n";
    t += "PERIODO " + de.toString(QStringLiteral("dd/MM/yy")).toLatin1() + " A " +
         ate.toString(QStringLiteral("dd/MM/yy")).toLatin1() + "\r\n";
    for (auto it = o.lowerBound(uranoemu::PrefixoMF); it != o.end() && it.key().startsWith(uranoemu::PrefixoMF); ++it) {
        const QStringList c = it.value().split(QLatin1Char(';'));
        const QDate dia = QDate::fromString(c.value(0), QStringLiteral("dd/MM/yyyy"));
        // Both ends of the range are included. A line without exactly four fields is passed over,
        // which also keeps c.at(1) to c.at(3) within the list.
        if (c.size() != 4 || dia < de || dia > ate)
            continue;
        t += "CRZ " + it.key().mid(uranoemu::PrefixoMF.size()).toLatin1() + " " +
             dia.toString(QStringLiteral("dd/MM/yy")).toLatin1() + " COO " + c.at(1).toLatin1().rightJustified(6, '0') +
             " VENDA BRUTA " + plat::Decimal::deTexto(c.at(2)).paraTextoBrasil(2, false).toLatin1() + " GT " +
             plat::Decimal::deTexto(c.at(3)).paraTextoBrasil(2, false).toLatin1() + "\r\n";
    }
    return t + "FIM DA LEITURA\r\n";
}

namespace uranoemu {

}  // namespace uranoemu

// Each table is filled only when the state has none, so tables restored from a state file are
// kept. The tables and the receipt left open are in place before iniciar() is called.
EmuladorUrano::EmuladorUrano(int numeroCOM, const QString& arquivoEstado) : EmuladorECF(numeroCOM, arquivoEstado)
{
    EstadoFiscalEmulado& e = estado();
    // A printer fresh from the factory has these tables, by table position from 0.
    if (e.aliquotas.isEmpty()) {
        // Mantissa 1800 with two decimals is 18.00. The third rate, 5.00, is flagged as a service
        // rate, and register 36 shows it with an "S".
        e.aliquotas[0] = {plat::Decimal::deMantissa(1800, 2), false};
        e.aliquotas[1] = {plat::Decimal::deMantissa(1200, 2), false};
        e.aliquotas[2] = {plat::Decimal::deMantissa(500, 2), true};
    }
    if (e.formasPagamento.isEmpty()) {
        e.formasPagamento[0] = {QStringLiteral("Dinheiro"), {}, false};
        e.formasPagamento[1] = {QStringLiteral("Cartao"), {}, true};
    }
    if (e.naoFiscais.isEmpty()) {
        e.naoFiscais[0] = {QStringLiteral("SANGRIA"), {}, 0};
        e.naoFiscais[1] = {QStringLiteral("SUPRIMENTO"), {}, 0};
    }
    carregarCupom();
    iniciar();
}

// parar() has to be called here, while this class's members and overrides still exist; in the base
// destructor virtual calls no longer reach them.
EmuladorUrano::~EmuladorUrano()
{
    parar();
}

// Replaces a register's computed data, padded or cut to 21 characters; empty data brings the
// computed one back. A name that is not a number counts as register 0, since toInt() gives 0 for
// it.
void EmuladorUrano::registrador(const QByteArray& numero, const QByteArray& dados)
{
    std::lock_guard trava(m_mutex);
    if (dados.isEmpty())
        m_registros.remove(numero.toInt());
    else
        m_registros[numero.toInt()] = dados.leftJustified(21, ' ', true);
}

// This text answers "23" in place of letra(); an empty one returns to the letter made from the
// state. It changes only what is reported, not which commands are accepted.
void EmuladorUrano::letraEstado(const QByteArray& letra)
{
    std::lock_guard trava(m_mutex);
    m_letra = letra;
}

// Returns a copy made under the lock, so a test can read it while commands still come in.
std::vector<QByteArray> EmuladorUrano::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

std::vector<QByteArray> EmuladorUrano::executados() const
{
    std::lock_guard trava(m_mutex);
    return m_executados;
}

void EmuladorUrano::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
    m_executados.clear();
}

// The receipt's surcharges less its discounts, plus the items not cancelled: items of 10.00 and
// 5.00, the second cancelled, with a discount of 1.00, give 9.00. Discounts on a single item are
// already inside its total.
plat::Decimal EmuladorUrano::totalCupom() const
{
    std::lock_guard trava(m_mutex);
    plat::Decimal s = m_ajuste;
    for (const Item& i : m_itens)
        if (!i.cancelado)
            s += i.total;
    return s;
}

// The payments as given, change included, so this can be above totalCupom().
plat::Decimal EmuladorUrano::pagoCupom() const
{
    std::lock_guard trava(m_mutex);
    return m_pago;
}

// --- the line ----------------------------------------------------------------------------------------

void EmuladorUrano::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    m_entrada += bytes;
    // Every arrival restarts the wait for silence, so a command that comes in several parts is
    // still joined into one.
    m_ultimoByte = agoraMs();
}

void EmuladorUrano::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    // The pieces of a reading, each at its moment.
    while (!m_aEnviar.empty() && agoraMs() >= m_aEnviar.front().first) {
        // Sent before the erase, as the reference to the front piece would not survive it.
        enviar(m_aEnviar.front().second);
        m_aEnviar.erase(m_aEnviar.begin());
    }
    // Commands carry no length or end mark that is looked at here: only silence ends one. Two sent
    // without that pause between them would be taken as a single text.
    if (m_entrada.isEmpty() || agoraMs() - m_ultimoByte < uranoemu::SilencioFimMs)
        return;
    // The buffer is emptied before any of the exits below, so noise or bytes received off line
    // never join the next command.
    QByteArray entrada = std::exchange(m_entrada, QByteArray());
    if (foraDeLinha())
        return;
    // Noise before the frame is dropped; a quiet line without ESC "f" carried no command.
    const qsizetype inicio = entrada.indexOf(QByteArray(1, uranoemu::ESC) + 'f');
    if (inicio < 0)
        return;
    // Skips ESC and "f", so comando() sees texts such as "23XXXXX".
    atender(entrada.mid(inicio + 2));
}

void EmuladorUrano::atender(const QByteArray& texto)
{
    // Recorded before the script is looked up, so comandos() also lists commands that a script
    // answers and those that are refused.
    m_comandos.push_back(texto);
    const auto roteiro = roteiroPara(texto);
    // A script that replaces the reply also replaces the command: comando() is not called and the
    // state stays as it was.
    if (roteiro && roteiro->substitui()) {
        responderComando(roteiro, {});
        return;
    }
    m_restoLeitura.clear();
    const QByteArray r = comando(texto);
    const int antes = respostas();
    responderComando(roteiro, r);
    // The rest of a reading follows its first piece, unless that one was never sent.
    if (respostas() > antes) {
        // The pauses count from this moment, after the first piece went out.
        const qint64 agora = agoraMs();
        for (auto& p : m_restoLeitura)
            m_aEnviar.push_back({agora + p.first, p.second});
    }
    m_restoLeitura.clear();
}

// Returns the first piece of the reply and leaves the others in m_restoLeitura, which atender()
// schedules.
QByteArray EmuladorUrano::leituraSerial(const QByteArray& texto)
{
    const QByteArray r = "!" + texto;
    // Rounded up so that the pieces cover the whole text: 100 bytes in 3 pieces give 34, 34 and
    // 32.
    const qsizetype tamanho = (r.size() + m_pedacos - 1) / m_pedacos;
    // The size test avoids empty pieces when the text is short: 12 bytes asked in 10 pieces have
    // size 2 and make only 6. Piece i leaves after i pauses.
    for (int i = 1; i < m_pedacos && i * tamanho < r.size(); ++i)
        m_restoLeitura.push_back({qint64(i) * m_pausaPedacos, r.mid(i * tamanho, tamanho)});
    return r.left(tamanho);
}

// --- state and registers -----------------------------------------------------------------------------

char EmuladorUrano::letra()
{
    const EstadoFiscalEmulado& e = estado();
    // Tested before the state, so a pending Z is reported even with a receipt open.
    const QDate hoje = e.agora().date();
    if (e.zPendente(hoje))
        return '2';
    switch (e.estado) {
    case estVenda:
        return 'w';
    case estPagamento:
        return 'x';
    case estRelatorio:
        return '~';
    default:
        break;
    }
    // The Z of today is done: abrirCupom() refuses with "3" on this same condition until the date
    // changes.
    if (e.diaUltimaZ.isValid() && e.diaUltimaZ == hoje)
        return '|';
    return 'v';
}

QByteArray EmuladorUrano::registro(int n)
{
    // Data given by the test wins over everything below, including for numbers this printer does
    // not have.
    if (m_registros.contains(n))
        return m_registros.value(n);
    const EstadoFiscalEmulado& e = estado();
    // A key with no sales yet reads as zero.
    const auto total = [&](const char* chave) { return uranoemu::numero(e.totais.value(QString::fromLatin1(chave))); };
    const auto inteiro = [](int v) { return QByteArray::number(v).rightJustified(21, ' '); };
    switch (n) {
    case 0:
        return uranoemu::numero(totalCupom());
    case 1:
        return uranoemu::numero(e.grandeTotal);
    case 2:
        return uranoemu::numero(e.cancelamentos);
    case 4:
        return uranoemu::numero(e.descontos);
    case 5:
        return uranoemu::numero(e.acrescimos);
    case 13:
        return total("I1");
    case 14:
        return total("N1");
    case 15:
        return total("F1");
    case 17:
        return inteiro(m_cooInicial);
    // The COO of the first receipt of the day, or 0 between a Z and the next opening.
    case 18:
        return inteiro(e.COO);
    case 20:
        return inteiro(e.GNF);
    case 23:
        return inteiro(e.CRO);
    case 24:
        return inteiro(e.CRZ);
    case 25:
        return uranoemu::texto(QStringLiteral("UR0105000000012345"));
    case 26:
        return uranoemu::texto(QStringLiteral("001"));
    case 27:
        return uranoemu::texto(e.agora().toString(QStringLiteral("dd/MM/yy")));
    case 28:
        return uranoemu::texto(e.agora().toString(QStringLiteral("hh:mm:ss")));
    case 30:
        return uranoemu::texto(QStringLiteral("12345678000195"));
    case 31:
        return uranoemu::texto(QStringLiteral("123456789"));
    case 32:
        // The grand total before the day's sales.
        return uranoemu::numero(e.grandeTotal - e.vendaBruta);
    case 97:
        return uranoemu::texto(QStringLiteral("01.05"));
    default:
        break;
    }
    // Registers 6 to 12 are the day's totals of rate positions 0 to 6. Register 8, for example,
    // reads key "02", the same two-digit key a sold item stores.
    if (n >= 6 && n <= 12)
        return uranoemu::numero(e.totais.value(QString::number(n - 6).rightJustified(2, QLatin1Char('0'))));
    if (n >= 34 && n <= 40) {
        // An empty table position answers blanks; returning no data would make comando() answer
        // "8", as for an unknown register.
        if (!e.aliquotas.contains(n - 34))
            return QByteArray(21, ' ');
        const auto& a = e.aliquotas.value(n - 34);
        // A service rate is marked at character 4, before the rate.
        const QByteArray taxa = a.valor.paraTextoBrasil(2, false).toLatin1();
        return (a.iss ? QByteArray("   S") + taxa : taxa).leftJustified(21, ' ');
    }
    // Payment method p has its name in register 42 + p and its total in 52 + p. Missing positions
    // give a blank name and a zero total.
    if (n >= 42 && n <= 51)
        return uranoemu::texto(e.formasPagamento.value(n - 42).descricao);
    if (n >= 52 && n <= 61)
        return uranoemu::numero(e.formasPagamento.value(n - 52).total);
    if (n >= 62 && n <= 76)
        return uranoemu::texto(e.naoFiscais.value(n - 62).descricao);
    return {};
}

// --- the commands ------------------------------------------------------------------------------------

QByteArray EmuladorUrano::comando(const QByteArray& t)
{
    EstadoFiscalEmulado& e = estado();
    const QDate hoje = e.agora().date();
    const bool aberto = e.estado == estVenda || e.estado == estPagamento;
    const QByteArray ok("!");

    // Status and register reads come before the paper check and the m_executados record, so they
    // work without paper and are not counted as carried out.
    if (t == "23XXXXX")
        return m_letra.isEmpty() ? QByteArray(1, letra()) : m_letra;
    if (t == "271XXXXX")
        return papel() == Papel::Normal ? "0" : papel() == Papel::Pouco ? "1" : "0";
    if (!t.endsWith("XXXXX"))
        return "8";
    // Nine characters: "24", the two-digit register and the closing "XXXXX". "2418XXXXX" reads
    // register 18, the COO.
    if (t.startsWith("24") && t.size() == 9) {
        bool n = false;
        const int r = t.mid(2, 2).toInt(&n);
        const QByteArray d = n ? registro(r) : QByteArray();
        return d.isEmpty() ? QByteArray("8") : ok + d;
    }
    static const char* imprimem[] = {"00", "01", "030", "04", "050", "090", "100", "110", "111", "06", "170",
                                     "41", "44", "160", "161"};
    // Compared by prefix and refused with "W" before anything is recorded as carried out or
    // changed.
    if (papel() == Papel::Acabou)
        for (const char* p : imprimem)
            if (t.startsWith(p))
                return "W";
    // Recorded before the checks, so a command refused below with a code stays in the list. Only a
    // text that matches no branch is taken out again, at the end.
    m_executados.push_back(t);

    if (t == "00XXXXX") {
        if (aberto || e.estado == estRelatorio)
            return "4";
        // An empty answer means the receipt was opened; otherwise it is the refusal code to send.
        const QByteArray recusa = abrirCupom(hoje);
        if (!recusa.isEmpty())
            return recusa;
        gravar();
        return ok;
    }
    // 38 characters: "41", the voucher's position (2), 20 blanks, the value in cents (9) and
    // "XXXXX".
    if (t.startsWith("41") && t.size() == 38) {
        // A voucher item: the first one opens a non-fiscal receipt.
        if ((aberto && !m_naoFiscal) || e.estado == estRelatorio)
            return "4";
        if (e.estado == estPagamento)
            return "7";
        const QByteArray idx = t.mid(2, 2);
        if (!SoDigitos(idx) || !e.naoFiscais.contains(idx.toInt()))
            return "d";
        bool b = false;
        const plat::Decimal v = uranoemu::centavos(t.mid(24, 9), &b);
        if (t.mid(4, 20) != QByteArray(20, ' ') || !b || v <= plat::Decimal())
            return "?";
        // The fields are checked before this point, so a refused voucher does not open a receipt
        // or use up a COO.
        if (!aberto) {
            const QByteArray recusa = abrirCupom(hoje);
            if (!recusa.isEmpty())
                return recusa;
            // Set after abrirCupom(), which clears it through zerarCupom().
            m_naoFiscal = true;
        }
        m_itens.push_back({QString::fromLatin1(idx), v});
        gravar();
        return ok;
    }
    if (t.startsWith("01") && t.size() == 107) {
        if (m_naoFiscal && aberto)
            return "4";
        if (e.estado != estVenda)
            return e.estado == estPagamento ? "7" : "5";
        const QByteArray q = t.mid(81, 7), p = t.mid(88, 9), aliq = t.mid(97, 2);
        const char flag = t.at(101);
        plat::Decimal qtd, preco;
        bool bq = false, bp = SoDigitos(p);
        // Flag "0" means a whole quantity and a price with two decimals; flag "2" a quantity with
        // three decimals after a comma and a price with three. Any other flag leaves bq false and
        // is refused with "c".
        if (flag == '0') {
            bq = SoDigitos(q);
            qtd = plat::Decimal(bq ? q.toInt() : 0);
            preco = bp ? plat::Decimal::deMantissa(p.toLongLong(), 2) : plat::Decimal();
        } else if (flag == '2') {
            bq = q.at(3) == ',' && SoDigitos(q.left(3)) && SoDigitos(q.mid(4));
            // "001,500" becomes 1 * 1000 + 500 = 1500 thousandths, or 1.500. With a price field of
            // "000002500", which is 2.500, the item totals 3.75.
            qtd = bq ? plat::Decimal::deMantissa(q.left(3).toInt() * 1000 + q.mid(4).toInt(), 3) : plat::Decimal();
            preco = bp ? plat::Decimal::deMantissa(p.toLongLong(), 3) : plat::Decimal();
        }
        if (!bq || qtd <= plat::Decimal())
            return "c";
        if (!bp)
            return "8";
        // Codes 16, 17 and 18 are the fixed keys F1, I1 and N1; any other must be a position in
        // the rate table. The key chosen here is where the closing adds the item's total.
        QString chave;
        if (aliq == "16")
            chave = QStringLiteral("F1");
        else if (aliq == "17")
            chave = QStringLiteral("I1");
        else if (aliq == "18")
            chave = QStringLiteral("N1");
        else if (SoDigitos(aliq) && e.aliquotas.contains(aliq.toInt()))
            chave = QString::fromLatin1(aliq);
        else
            return "$";
        // Each item is rounded to cents on its own, so the receipt's total is a sum of rounded
        // values.
        m_itens.push_back({chave, (qtd * preco).arredondado(2)});
        gravar();
        return ok;
    }
    if (t.startsWith("030") && t.size() > 34) {
        if (e.estado != estVenda || m_itens.empty())
            return "5";
        bool b = false;
        // The value runs from character 29 to the closing "XXXXX", so its width varies with the
        // command: 44 characters carry 10 digits.
        const plat::Decimal v = uranoemu::centavos(t.mid(29, t.size() - 34), &b);
        Item& it = m_itens.back();
        if (!b || v <= plat::Decimal() || v > it.total)
            return ",";
        // The discount goes into the item itself, so a later cancellation of it takes out only the
        // net value.
        it.total -= v;
        e.descontos += v;
        gravar();
        return ok;
    }
    if (t.startsWith("02") && t.size() == 32) {
        const QByteArray num = t.mid(24, 3);
        const int n = SoDigitos(num) ? num.toInt() : 0;
        if (!aberto)
            return "5";
        // Items count from 1. An item already cancelled is refused, or its value would enter the
        // cancellations twice.
        if (n < 1 || n > int(m_itens.size()) || m_itens[size_t(n - 1)].cancelado)
            return "T";
        // The item is marked and not removed, so the numbers of those after it do not shift.
        m_itens[size_t(n - 1)].cancelado = true;
        e.cancelamentos += m_itens[size_t(n - 1)].total;
        gravar();
        return ok;
    }
    // "090" is a surcharge on the receipt and "100" a discount. Both are taken only before the
    // first payment.
    if ((t.startsWith("090") || t.startsWith("100")) && t.size() == 28) {
        if (e.estado == estPagamento)
            return "7";
        if (e.estado != estVenda)
            return "5";
        bool b = false;
        const plat::Decimal v = uranoemu::centavos(t.mid(13, 10), &b);
        if (!b || t.mid(3, 10) != QByteArray(10, ' '))
            return ",";
        if (t.startsWith("090")) {
            m_ajuste += v;
            e.acrescimos += v;
        } else {
            // A discount may bring the total down to zero but not below it.
            if (v > totalCupom())
                return "=";
            m_ajuste -= v;
            e.descontos += v;
        }
        gravar();
        return ok;
    }
    if (t.startsWith("04") && t.size() == 38) {
        if (!aberto)
            return "5";
        const QByteArray idx = t.mid(2, 2);
        if (!SoDigitos(idx) || !e.formasPagamento.contains(idx.toInt()))
            return "a";
        bool b = false;
        const plat::Decimal v = uranoemu::centavos(t.mid(21, 11), &b);
        if (!b || v <= plat::Decimal())
            return "8";
        // Once the total is covered no more payments are taken. For 10.00, payments of 6.00 and
        // 5.00 are accepted, the second leaving change of 1.00, and a third is refused.
        if (m_pago >= totalCupom())
            return "4";
        m_pago += v;
        m_pagamentos.push_back({idx.toInt(), v});
        // From the first payment on, new items, discounts and surcharges are refused; cancelling
        // an item is still allowed.
        e.estado = estPagamento;
        gravar();
        return ok;
    }
    if (t.startsWith("34") && t.size() == 152)
        return aberto ? ok : QByteArray("5");
    if (t.startsWith("170") && t.size() == 200)
        return aberto ? ok : QByteArray("5");
    if (t.startsWith("050") && t.size() == 16) {
        if (!aberto)
            return "5";
        const plat::Decimal total = totalCupom();
        if (e.estado != estPagamento || m_pago < total)
            return "4";
        // Must come before zerarCupom(), which clears the payments and the items it works from.
        somarPagamentos();
        if (m_naoFiscal) {
            // A voucher's total is no sale: the grand total stays.
            for (const Item& i : m_itens) {
                auto& n = e.naoFiscais[i.chave.toInt()];
                n.total += i.total;
                ++n.contador;
            }
            ++e.GNF;
            // After a voucher the sale before it can no longer be cancelled with "081".
            e.outros.remove(QStringLiteral("Urano.UltimoCupom"));
        } else {
            for (const Item& i : m_itens) {
                if (i.cancelado)
                    continue;
                e.totais[i.chave] += i.total;
            }
            e.vendaBruta += total;
            e.grandeTotal += total;
            // Kept for "081", which needs the value after the receipt's own data is cleared.
            e.outros[QStringLiteral("Urano.UltimoCupom")] = total.paraTexto();
        }
        e.estado = estLivre;
        zerarCupom();
        gravar();
        return ok;
    }
    if (t.startsWith("07") && t.size() == 15) {
        if (!aberto)
            return "4";
        // The rate totals and the grand total need no undoing, as they receive a sale only at its
        // closing. A cancelled voucher is not counted among the cancellations.
        if (!m_naoFiscal)
            e.cancelamentos += totalCupom();
        e.estado = estLivre;
        zerarCupom();
        gravar();
        return ok;
    }
    if (t.startsWith("081") && t.size() == 16) {
        const QString ultimo = e.outros.value(QStringLiteral("Urano.UltimoCupom"));
        if (aberto || ultimo.isEmpty())
            return "4";
        const plat::Decimal v = plat::Decimal::deTexto(ultimo);
        // The cancellation is a document with its own COO.
        ++e.COO;
        e.cancelamentos += v;
        e.vendaBruta -= v;
        // Removed so that the same sale cannot be cancelled twice.
        e.outros.remove(QStringLiteral("Urano.UltimoCupom"));
        gravar();
        return ok;
    }
    if (t.startsWith("12") && t.size() == 15) {
        if (e.estado != estRelatorio)
            return "4";
        e.estado = estLivre;
        gravar();
        return ok;
    }
    if (t.startsWith("06") && t.size() == 487) {
        // A report already open is accepted, so a long text can come in several commands.
        if (aberto)
            return "4";
        e.estado = estRelatorio;
        gravar();
        return ok;
    }
    if (t == "4400000001XXXXX") {
        if (e.estado != estLivre && e.estado != estPagamento)
            return "4";
        e.estado = estRelatorio;
        gravar();
        return ok;
    }
    if (t == "110XXXXX" || t == "111XXXXX") {
        if (e.estado != estLivre && e.estado != estDesconhecido)
            return "4";
        // Either reading ends the chance to cancel the last sale.
        e.outros.remove(QStringLiteral("Urano.UltimoCupom"));
        if (t == "110XXXXX") {
            ++e.COO;
            ++e.GNF;
            gravar();
            return ok;
        }
        if (e.diaUltimaZ == hoje)
            return "3";
        // Every close has already gone into the grand total: the Z keeps it as it is.
        const plat::Decimal gt = e.grandeTotal, vendaBruta = e.vendaBruta;
        // The day's gross sales were copied above because the fiscal memory line below needs them
        // as they stood before this call.
        e.reducaoZ(hoje);
        e.grandeTotal = gt;
        for (auto& f : e.formasPagamento)
            f.total = plat::Decimal();
        // Only the values go back to zero; the vouchers' counters go on.
        for (auto& n : e.naoFiscais)
            n.total = plat::Decimal();
        m_cooInicial = 0;
        // The line textoMemoriaFiscal() reads back, under the CRZ as it stands after reducaoZ(). A
        // CRZ of 12 gives the key "Urano.MF.0012".
        e.outros[uranoemu::PrefixoMF + QString::number(e.CRZ).rightJustified(4, QLatin1Char('0'))] =
            QStringLiteral("%1;%2;%3;%4")
                .arg(hoje.toString(QStringLiteral("dd/MM/yyyy")))
                .arg(e.COO)
                .arg(vendaBruta.comEscala(2).paraTexto(), gt.comEscala(2).paraTexto());
        gravar();
        return ok;
    }
    if (t.startsWith("161") && t.size() == 28) {
        const QByteArray de = t.mid(15, 4), ate = t.mid(19, 4);
        // The range is in CRZ numbers, from 1 up and in order; a single Z has both ends equal.
        if (t.mid(3, 12) != QByteArray(12, ' ') || !SoDigitos(de) || !SoDigitos(ate) || de.toInt() < 1 ||
            de.toInt() > ate.toInt())
            return "?";
        return aberto || e.estado == estRelatorio ? QByteArray("4") : ok;
    }
    if ((t.startsWith("160") && t.size() == 28) || (t.startsWith("16") && t.size() == 27)) {
        // The length tells the two forms apart: 28 characters with "160" and blanks as filler ask
        // for a printed reading, 27 with "16" and zeros for one sent back as text.
        const bool serial = t.size() == 27;
        const QDate de = uranoemu::data(t.mid(serial ? 2 : 3, 6)), ate = uranoemu::data(t.mid(serial ? 8 : 9, 6));
        if (t.mid(serial ? 14 : 15, 8) != QByteArray(8, serial ? '0' : ' '))
            return "?";
        if (!de.isValid() || !ate.isValid() || de > ate)
            return "[";
        if (aberto || e.estado == estRelatorio)
            return "4";
        return serial ? leituraSerial(textoMemoriaFiscal(de, ate)) : ok;
    }
    if (t == "19XXXXX" || (t.startsWith("200") && t.size() >= 10))
        return ok;
    m_executados.pop_back();
    return "8";
}

// Adds each payment to its method's total for the day, without the change. Must run before the
// receipt is cleared.
void EmuladorUrano::somarPagamentos()
{
    EstadoFiscalEmulado& e = estado();
    // The change comes out of the last payment's method.
    plat::Decimal troco = m_pago - totalCupom();
    // Goes back from the last payment because the change can be larger than it when an item is
    // cancelled after paying. With 6.00 and 4.00 paid and the total down to 5.00, the change of
    // 5.00 takes all of the 4.00 and 1.00 of the 6.00.
    for (auto it = m_pagamentos.rbegin(); it != m_pagamentos.rend(); ++it) {
        plat::Decimal v = it->second;
        if (troco > plat::Decimal()) {
            const plat::Decimal tira = troco < v ? troco : v;
            v -= tira;
            troco -= tira;
        }
        e.formasPagamento[it->first].total += v;
    }
}

// Opens a receipt and returns empty, or returns the refusal code with nothing changed. It does not
// save: the caller does, after finishing its own changes.
QByteArray EmuladorUrano::abrirCupom(const QDate& hoje)
{
    EstadoFiscalEmulado& e = estado();
    if (e.zPendente(hoje))
        return "2";
    if (e.diaUltimaZ == hoje)
        return "3";
    ++e.COO;
    // The first receipt after a Z starts the day's movement and fixes its first COO; later ones
    // leave both alone.
    if (!e.diaMovimento.isValid()) {
        e.diaMovimento = hoje;
        m_cooInicial = e.COO;
    }
    e.estado = estVenda;
    zerarCupom();
    return {};
}

// Clears the receipt's members but not e.estado, which each caller sets itself.
void EmuladorUrano::zerarCupom()
{
    m_itens.clear();
    m_pagamentos.clear();
    m_ajuste = m_pago = plat::Decimal();
    m_naoFiscal = false;
}

// The open receipt is in the state file too: "Urano.Itens" (key:total:cancelled;…, the key a rate's
// or, in a non-fiscal receipt, the voucher's position), "Urano.Ajuste", "Urano.Pagamentos"
// (position:value;…), "Urano.NaoFiscal" and the first COO of the day.
void EmuladorUrano::carregarCupom()
{
    const auto& o = estado().outros;
    m_cooInicial = o.value(QStringLiteral("Urano.COOInicial")).toInt();
    m_naoFiscal = o.value(QStringLiteral("Urano.NaoFiscal")) == QLatin1String("1");
    for (const QString& i : o.value(QStringLiteral("Urano.Itens")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList c = i.split(QLatin1Char(':'));
        // An entry without exactly three fields is skipped.
        if (c.size() == 3)
            m_itens.push_back({c.at(0), plat::Decimal::deTexto(c.at(1)), c.at(2) == QLatin1String("1")});
    }
    // The default "0" covers a state file in which no receipt was ever saved.
    m_ajuste = plat::Decimal::deTexto(o.value(QStringLiteral("Urano.Ajuste"), QStringLiteral("0")));
    for (const QString& p : o.value(QStringLiteral("Urano.Pagamentos")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList c = p.split(QLatin1Char(':'));
        if (c.size() == 2) {
            m_pagamentos.push_back({c.at(0).toInt(), plat::Decimal::deTexto(c.at(1))});
            // The amount paid is not stored: it is added up again from the payments.
            m_pago += m_pagamentos.back().second;
        }
    }
}

// Writes the receipt into the state's free entries and saves everything in one go at the end. With
// no receipt the lists become empty texts, which carregarCupom() reads back as no items and no
// payments.
void EmuladorUrano::gravar()
{
    auto& o = estado().outros;
    QStringList itens, pagamentos;
    // A sale of 12.55 at rate position 0 and a cancelled item of 3.25 under F1 are kept as
    // "00:12.55:0;F1:3.25:1".
    for (const Item& i : m_itens)
        itens << QStringLiteral("%1:%2:%3").arg(i.chave, i.total.paraTexto(), i.cancelado ? QStringLiteral("1") : QStringLiteral("0"));
    for (const auto& [forma, v] : m_pagamentos)
        pagamentos << QStringLiteral("%1:%2").arg(forma).arg(v.paraTexto());
    o[QStringLiteral("Urano.Itens")] = itens.join(QLatin1Char(';'));
    o[QStringLiteral("Urano.Ajuste")] = m_ajuste.paraTexto();
    o[QStringLiteral("Urano.Pagamentos")] = pagamentos.join(QLatin1Char(';'));
    o[QStringLiteral("Urano.COOInicial")] = QString::number(m_cooInicial);
    o[QStringLiteral("Urano.NaoFiscal")] = m_naoFiscal ? QStringLiteral("1") : QStringLiteral("0");
    gravarEstado();
}

}  // namespace ecfteste
