/*
 * Plays a fiscal printer on a serial line: bytes are gathered into frames, and each frame's text
 * is logged, run against the fiscal state and answered in one framed reply. Control goes from
 * aoReceber to quadro, where a script or the lack of paper can settle the command first, then to
 * executar, which hands items, closing and cancellation to their own methods. Counters, totals and
 * tables live in EstadoFiscalEmulado; the open receipt lives in members that gravar copies into
 * that state and carregarCupom reads back at construction. A sale must follow the order open,
 * items, adjustment, payments, close.
 */
#include "EmuladorMecaf.h"

#include <QDate>
#include <QStringList>

namespace ecfteste {

// The emulator's own frame pieces, apart from every other emulator's and from the driver's.
namespace mecafemu {

constexpr char STX = 0x02, ETX = 0x03, ESC = 0x1B;

// Pads with zeros on the left, so 7 in width 4 gives "0007". A longer number is not cut, and a
// minus sign would end up after the zeros, so callers that may hold a negative value must deal
// with the sign themselves.
QByteArray digitos(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

// Amounts travel as whole cents without a separator: 12.34 becomes "000000000001234" in the
// default width of 15.
QByteArray centavos(const plat::Decimal& v, int largura = 15)
{
    return digitos((v * plat::Decimal(100)).arredondado(0).parteInteira(), largura);
}

// Takes the low byte alone, which lets a wider mask be sent in halves: 0x0108 gives "08", and
// shifted right by 8 gives "01".
QByteArray hex2(int b)
{
    return QByteArray::number(b & 0xFF, 16).toUpper().rightJustified(2, '0');
}

plat::Decimal decimal(const QString& t)
{
    return plat::Decimal::deTexto(t);
}

// The commands that print: paper low shows in their code, out of paper refuses them.
bool imprime(const QByteArray& t)
{
    // These are prefixes, so "11" covers every item whatever its fields. A command added to
    // executar that prints must be listed here too, or the paper conditions will not touch it.
    static const char* const cmds[] = {"10", "11", "12", "06", "07", "08", "14", "20", "151", "260", "21", "150", "160", "22", "23", "25", "02", "18", "17"};
    for (const char* c : cmds)
        if (t.startsWith(c))
            return true;
    return false;
}

}  // namespace mecafemu


// The version is forced to exactly seven characters because register 47 sends it back with no
// padding of its own.
EmuladorMecaf::EmuladorMecaf(int numeroCOM, const QString& arquivoEstado, const QByteArray& versao)
    : EmuladorECF(numeroCOM, arquivoEstado), m_versao(versao.left(7).leftJustified(7, ' '))
{
    EstadoFiscalEmulado& e = estado();
    // A printer fresh from the factory has these tables.
    if (e.aliquotas.isEmpty()) {
        // Slot 1 is 18.00%, slot 2 is 12.00% and slot 3 is 5.00% marked as ISS. Each table is
        // filled only when it is empty, so tables already in the state file win.
        e.aliquotas[1] = {plat::Decimal::deMantissa(1800, 2), false};
        e.aliquotas[2] = {plat::Decimal::deMantissa(1200, 2), false};
        e.aliquotas[3] = {plat::Decimal::deMantissa(500, 2), true};
    }
    if (e.formasPagamento.isEmpty()) {
        e.formasPagamento[0] = {QStringLiteral("Dinheiro"), {}, false};
        e.formasPagamento[1] = {QStringLiteral("Cartao"), {}, true};
    }
    if (e.naoFiscais.isEmpty())
        e.naoFiscais[16] = {QStringLiteral("SANGRIA"), {}, 0};
    // The saved receipt has to be back in the members before iniciar(), or a first command could
    // be run against an empty receipt.
    carregarCupom();
    iniciar();
}

EmuladorMecaf::~EmuladorMecaf()
{
    // Called here rather than left to the base destructor: by then this class's members are gone
    // and a virtual call no longer reaches its aoReceber.
    parar();
}

// Makes a register answer `valor` whatever the fiscal state says. Entries pile up and registro
// searches from the newest, so setting the same number twice leaves the later value in force.
void EmuladorMecaf::registrador(int numero, const QByteArray& valor)
{
    std::lock_guard trava(m_mutex);
    m_registros.emplace_back(numero, valor);
}

// Each argument is one status byte as two hex digits, joined in the order statusBytes uses: "01",
// "40", "00", "10" gives "0100400010". An empty `a` drops the override, whatever the others hold,
// and the computed status returns.
void EmuladorMecaf::status(const QByteArray& a, const QByteArray& f, const QByteArray& b, const QByteArray& c)
{
    std::lock_guard trava(m_mutex);
    m_status = a.isEmpty() ? QByteArray() : a + "00" + f + b + c;
}

// Holds the text of each well-headed frame in order of arrival, refused and scripted ones
// included. It is returned by value, so a test can walk through it while more commands come in.
std::vector<QByteArray> EmuladorMecaf::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

// The text that "36" and "37" return. An empty one brings back the built-in line.
void EmuladorMecaf::leituraMemoriaFiscal(const QByteArray& texto)
{
    std::lock_guard trava(m_mutex);
    m_leitura = texto;
}

void EmuladorMecaf::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
}

// Cancelled items are left out and m_ajuste is negative for a discount: 10.00 plus a cancelled
// 5.00 with a discount of 1.00 gives 9.00. fecha, cancela and registro call this while aoReceber
// already holds m_mutex, so that mutex must allow the same thread to lock it again.
plat::Decimal EmuladorMecaf::totalCupom() const
{
    std::lock_guard trava(m_mutex);
    plat::Decimal s;
    for (const Item& i : m_itens)
        if (!i.cancelado)
            s += i.total;
    return s + m_ajuste;
}

plat::Decimal EmuladorMecaf::pagoCupom() const
{
    std::lock_guard trava(m_mutex);
    return m_pago;
}

// Looks for the number anywhere in the version text. The answer decides the width of an item's
// quantity and whether an item may come without a marker.
bool EmuladorMecaf::familiaNova() const
{
    for (const char* v : {"201", "301", "400", "302"})
        if (m_versao.contains(v))
            return true;
    return false;
}

// --- the line ------------------------------------------------------------------------------------

void EmuladorMecaf::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    // Off line, the bytes are dropped rather than stored, so they are not answered once the
    // printer is back.
    if (foraDeLinha())
        return;
    m_pendente += bytes;
    // One delivery may hold several frames or only part of one. The loop answers each whole frame
    // and leaves an unfinished one in m_pendente for the next call; bytes before an STX are thrown
    // away.
    while (true) {
        const qsizetype stx = m_pendente.indexOf(mecafemu::STX);
        if (stx < 0) {
            m_pendente.clear();
            return;
        }
        m_pendente.remove(0, stx);
        const qsizetype etx = m_pendente.indexOf(mecafemu::ETX, 1);
        if (etx < 0)
            return;
        const QByteArray f = m_pendente.left(etx + 1);
        m_pendente.remove(0, etx + 1);
        // The smallest frame is STX, ESC, "$" and ETX, four bytes. The size is tested first
        // because at() must not read past the end.
        if (f.size() < 4 || f.at(1) != mecafemu::ESC || f.at(2) != '$') {
            // A header that is not this printer's.
            responder(QByteArray(1, mecafemu::STX) + "-000001" + mecafemu::ETX);
            continue;
        }
        // Strips the three header bytes and the ETX: a six-byte frame carrying "32" passes on just
        // those two characters.
        quadro(f.mid(3, f.size() - 4));
    }
}

void EmuladorMecaf::quadro(const QByteArray& texto)
{
    // Logged before anything can refuse or replace the command, so a test sees what was sent even
    // when it had no effect.
    m_comandos.push_back(texto);
    const auto roteiro = roteiroPara(texto);
    // A script that substitutes the reply keeps the command from running at all, so the fiscal
    // state stays as it was. Any other script is passed on below together with the real reply.
    if (roteiro && roteiro->substitui()) {
        responderComando(roteiro, QByteArray());
        return;
    }
    Resultado r;
    // Lack of paper is tested before executar, so a printing command is refused with 33 before it
    // can raise a counter or change a total.
    if (mecafemu::imprime(texto) && papel() == Papel::Acabou)
        r = {false, 33, {}, false};
    else
        r = executar(texto);
    // The reply is a sign, "0000", then a two-digit code and data: a refusal with 23 reads
    // "-000023". A reading has its data straight after the zeros, so a COO of 12 reads
    // "+0000000012". Paper low turns the code of an accepted printing command into 01.
    QByteArray resultado(1, r.aceito ? '+' : '-');
    resultado += "0000";
    if (r.leitura) {
        resultado += r.dados;
    } else {
        int codigo = r.codigo;
        if (r.aceito && mecafemu::imprime(texto) && papel() == Papel::Pouco)
            codigo = 1;
        resultado += mecafemu::digitos(codigo, 2) + r.dados;
    }
    responderComando(roteiro, QByteArray(1, mecafemu::STX) + resultado + mecafemu::ETX);
}

// --- commands ------------------------------------------------------------------------------------

EmuladorMecaf::Resultado EmuladorMecaf::executar(const QByteArray& t)
{
    // Commands are tried from top to bottom, some by whole text and some by prefix, so the order
    // counts where two tests fit the same text, as with the two "07" blocks. Checks come before
    // any change, so a refused command leaves the state alone.
    EstadoFiscalEmulado& e = estado();
    const QDate hoje = e.agora().date();
    const bool aberto = e.estado == estVenda || e.estado == estPagamento;
    const auto recusa = [](int c) { return Resultado{false, c, {}, false}; };
    const auto leitura = [](const QByteArray& d) { return Resultado{true, 0, d, true}; };
    const Resultado feito;

    if (t == "32")
        return leitura(statusBytes());
    if (t == "33")
        return leitura(e.agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss")).toLatin1());
    if (t.startsWith("34M") && t.size() == 5 && SoDigitos(t.mid(3)))
        return leitura(registro(t.mid(3).toInt()));
    if (t == "30") {
        QByteArray d;
        // Sixteen slots of four digits, 18.00% as "1800". The contains() test also keeps
        // operator[] from creating a rate in an unused slot just by reading it.
        for (int i = 0; i < 16; ++i)
            d += e.aliquotas.contains(i) ? mecafemu::centavos(e.aliquotas[i].valor, 4) : QByteArray("0000");
        return leitura(d);
    }
    if (t == "31")
        return leitura(QByteArray(346, '0') + mecafemu::digitos(e.GNF, 4));

    if (t.startsWith("10")) {
        if (aberto || m_documento)
            return recusa(23);
        // A day still waiting for its Z blocks new receipts with 28. After today's Z, with no
        // movement day open, they are blocked with 29 until the date changes.
        if (e.zPendente(hoje))
            return recusa(28);
        if (e.diaUltimaZ.isValid() && e.diaUltimaZ == hoje && !e.diaMovimento.isValid())
            return recusa(29);
        // COO and CCF go up at opening, so a receipt cancelled later has still used its numbers.
        ++e.COO;
        ++e.CCF;
        if (!e.diaMovimento.isValid())
            e.diaMovimento = hoje;
        e.estado = estVenda;
        m_itens.clear();
        m_pagamentos.clear();
        m_ajuste = m_pago = {};
        gravar();
        return feito;
    }
    if (t.startsWith("11"))
        return item(t.mid(2));
    if (t.startsWith("12")) {
        const int n = t.mid(2).toInt();
        if (e.estado != estVenda)
            return recusa(22);
        // Items are numbered from 1, and text that is not a number becomes 0 and is refused here
        // too. A cancelled item stays in the list, so the numbers of the items after it do not
        // move.
        if (n < 1 || n > int(m_itens.size()) || m_itens[size_t(n - 1)].cancelado)
            return recusa(31);
        m_itens[size_t(n - 1)].cancelado = true;
        e.cancelamentos += m_itens[size_t(n - 1)].total;
        gravar();
        return feito;
    }
    if (t.startsWith("06")) {
        if (e.estado == estPagamento)
            return recusa(50);
        if (e.estado != estVenda)
            return recusa(22);
        // The form is an optional "@" for a surcharge, then "&" and fifteen digits of cents:
        // "&000000000000150" takes 1.50 off, and with "@" in front adds it.
        QByteArray c = t.mid(2);
        const bool acrescimo = c.startsWith('@');
        if (acrescimo)
            c.remove(0, 1);
        if (!c.startsWith('&') || c.size() != 16 || !SoDigitos(c.mid(1)))
            return recusa(10);
        const plat::Decimal v = plat::Decimal::deMantissa(c.mid(1).toLongLong(), 2);
        m_ajuste = acrescimo ? v : -v;
        if (acrescimo)
            e.acrescimos += v;
        else
            e.descontos += v;
        // The only way into the payment phase. A sale with nothing to adjust must still send "06"
        // with a zero value, because "07" and "08" are refused before it.
        e.estado = estPagamento;
        gravar();
        return feito;
    }
    if (t == "22") {
        if (aberto || m_documento)
            return recusa(23);
        ++e.COO;
        ++e.GNF;
        // m_documento tells which non-sale document is open: 4 the receipt opened here, 2 the one
        // from "20", 1 the one from "151", 0 none. It is kept apart from e.estado, which stays
        // free meanwhile.
        m_documento = 4;
        m_pagamentos.clear();
        m_ajuste = m_pago = {};
        gravar();
        return feito;
    }
    if (t.startsWith("23")) {
        if (m_documento != 4)
            return recusa(22);
        const QByteArray pos = t.mid(2, 2), valor = t.mid(4, 15);
        // Two characters of command, two of slot, fifteen of value, "&" and fifteen zeros make the
        // 35. An adjustment other than zero is refused.
        if (t.size() != 35 || !SoDigitos(pos) || !SoDigitos(valor) || t.mid(19) != "&" + QByteArray(15, '0'))
            return recusa(10);
        if (!e.naoFiscais.contains(pos.toInt()))
            return recusa(10);
        const plat::Decimal v = plat::Decimal::deMantissa(valor.toLongLong(), 2);
        // With no sale items in this kind of receipt, m_ajuste carries the running sum, so
        // totalCupom and registers 96 and 97 work for it as well.
        m_ajuste += v;
        m_naoFiscais.emplace_back(pos.toInt(), v);
        gravar();
        return feito;
    }
    if (t == "25") {
        if (m_documento != 4)
            return recusa(22);
        m_documento = 0;
        m_pagamentos.clear();
        m_naoFiscais.clear();
        m_ajuste = m_pago = {};
        // The cancellation takes a COO of its own, on top of the one used at opening; GNF is not
        // raised again.
        ++e.COO;
        gravar();
        return feito;
    }
    // Must stand before the general "07": during this receipt e.estado is not in payment, so the
    // block below would refuse it with 22.
    if (t.startsWith("07") && m_documento == 4) {
        const QByteArray pos = t.mid(2, 2), valor = t.mid(4, 15);
        if (!SoDigitos(pos) || !SoDigitos(valor) || valor.size() != 15)
            return recusa(3);
        if (!e.formasPagamento.contains(pos.toInt()))
            return recusa(10);
        const plat::Decimal v = plat::Decimal::deMantissa(valor.toLongLong(), 2);
        m_pago += v;
        m_pagamentos.emplace_back(pos.toInt(), v);
        gravar();
        return feito;
    }
    if (t.startsWith("07")) {
        // In the item phase the refusal is 10, and with no receipt open it is 22.
        if (e.estado != estPagamento)
            return recusa(e.estado == estVenda ? 10 : 22);
        const QByteArray pos = t.mid(2, 2), valor = t.mid(4, 15);
        if (!SoDigitos(pos) || !SoDigitos(valor) || valor.size() != 15)
            return recusa(3);
        if (!e.formasPagamento.contains(pos.toInt()))
            return recusa(10);
        const plat::Decimal v = plat::Decimal::deMantissa(valor.toLongLong(), 2);
        m_pago += v;
        m_pagamentos.emplace_back(pos.toInt(), v);
        gravar();
        return feito;
    }
    if (t.startsWith("08"))
        return fecha();
    if (t == "14")
        return cancela();
    if (t == "20" || t == "151") {
        if (aberto || m_documento)
            return recusa(23);
        ++e.COO;
        if (t == "20")
            ++e.GNF;
        m_documento = t == "20" ? 2 : 1;
        gravar();
        return feito;
    }
    if (t.startsWith("260"))
        return m_documento ? feito : recusa(22);
    if (t == "21") {
        if (!m_documento)
            return recusa(22);
        if (m_documento == 4) {
            // Payments must cover the sum of the items. Slot and payment totals are added only at
            // this point, which is why "25" has nothing to take back.
            if (m_pago < m_ajuste)
                return recusa(58);
            for (const auto& [pos, v] : m_naoFiscais)
                e.naoFiscais[pos].total += v;
            for (const auto& [pos, v] : m_pagamentos)
                e.formasPagamento[pos].total += v;
            m_pagamentos.clear();
            m_naoFiscais.clear();
            m_ajuste = m_pago = {};
        }
        m_documento = 0;
        gravar();
        return feito;
    }
    if (t == "150") {
        if (aberto || m_documento)
            return recusa(23);
        ++e.COO;
        gravar();
        return feito;
    }
    if (t == "160") {
        if (aberto || m_documento)
            return recusa(23);
        // Unlike "10", a Z still owed from an earlier day is no obstacle here. Only a second one
        // on the same day, with no movement since, is refused.
        if (e.diaUltimaZ.isValid() && e.diaUltimaZ == hoje && !e.diaMovimento.isValid())
            return recusa(29);
        // The grand total already holds every receipt closed: the Z keeps it as it is.
        const plat::Decimal gt = e.grandeTotal;
        e.reducaoZ(hoje);
        e.grandeTotal = gt;
        gravar();
        return feito;
    }
    if (t.startsWith("46")) {
        const QByteArray pos = t.mid(2, 2), taxa = t.mid(4, 4), tipo = t.mid(8);
        // Slot, rate and type fill the eleven characters: "46031200000" sets slot 3 to 12.00%
        // without ISS.
        if (t.size() != 11 || !SoDigitos(pos) || !SoDigitos(taxa) || (tipo != "000" && tipo != "001"))
            return recusa(10);
        if (pos.toInt() > 15)
            return recusa(7);
        if (aberto)
            return recusa(23);
        e.aliquotas[pos.toInt()] = {plat::Decimal::deMantissa(taxa.toInt(), 2), tipo == "001"};
        gravar();
        return feito;
    }
    if (t.startsWith("29")) {
        const QByteArray pos = t.mid(2, 2);
        if (t.size() != 20 || !SoDigitos(pos) || pos.toInt() > 31)
            return recusa(10);
        const QString d = QString::fromLatin1(t.mid(4)).trimmed();
        // Slots 0 to 15 are payment methods and 16 to 31 non-fiscal totalizers, numbered as "07"
        // and "23" expect. The entry is replaced whole, so programming a slot again also clears
        // its total.
        if (pos.toInt() < 16)
            e.formasPagamento[pos.toInt()] = {d, {}, true};
        else
            e.naoFiscais[pos.toInt()] = {d, {}, 0};
        gravar();
        return feito;
    }
    if (t == "27+" || t == "27-") {
        const bool verao = e.outros.value(QStringLiteral("Mecaf.Verao")) == QLatin1String("1");
        // Asking for the setting already in force is refused: 26 when summer time is already on,
        // 27 when it is already off. A state file without the entry counts as off.
        if (verao == (t == "27+"))
            return recusa(verao ? 26 : 27);
        e.outros[QStringLiteral("Mecaf.Verao")] = t == "27+" ? QStringLiteral("1") : QStringLiteral("0");
        gravar();
        return feito;
    }
    if (t == QByteArray("240") + char(0x14) + "P")
        return feito;
    if (t == "500" || t == "501") {
        e.outros[QStringLiteral("Mecaf.Arredonda")] = t == "501" ? QStringLiteral("1") : QStringLiteral("0");
        gravar();
        return feito;
    }
    if (t == "011") {
        if (aberto || m_documento)
            return recusa(23);
        // Arms one cheque: "02" is refused with 46 until this is set, and a cheque accepted there
        // or "04" clears it. The flag is not written to the state file.
        m_cheque = true;
        return feito;
    }
    if (t.startsWith("02")) {
        // Layout (12), value (15), payee (80), city (20), "1", date (6), then the observation.
        if (!m_cheque)
            return recusa(46);
        // The fixed fields take 136 characters, with the value at 14, the "1" at 129 and the date
        // at 130. The length is tested first so that at(129) is within the text.
        if (t.size() < 2 + 12 + 15 + 80 + 20 + 1 + 6 || !SoDigitos(t.mid(14, 15)) || t.at(129) != '1' ||
            !SoDigitos(t.mid(130, 6)))
            return recusa(10);
        m_cheque = false;
        return feito;
    }
    if (t == "04") {
        m_cheque = false;
        return feito;
    }
    if (((t.startsWith("18") && t.size() == 10) || (t.startsWith("17") && t.size() == 14)) && SoDigitos(t.mid(2)))
        return aberto || m_documento ? recusa(23) : feito;
    // The digits are checked for count and form only; the same text comes back whatever range they
    // ask for.
    if (((t.startsWith("37") && t.size() == 10) || (t.startsWith("36") && t.size() == 14)) && SoDigitos(t.mid(2))) {
        if (aberto || m_documento)
            return recusa(23);
        return leitura(m_leitura.isEmpty() ? QByteArray("LEITURA DA MEMORIA FISCAL\r\n") : m_leitura);
    }
    // Also reached by a known command whose length is wrong, such as "34M" followed by three
    // digits.
    return recusa(2);
}

// Reads the fields from left to right with `p` as the cursor, since the rate's text has no fixed
// length and shifts what follows. Nothing is stored until the whole text has been checked.
EmuladorMecaf::Resultado EmuladorMecaf::item(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    const auto recusa = [](int codigo) { return Resultado{false, codigo, {}, false}; };
    if (e.estado != estVenda)
        return recusa(e.estado == estPagamento ? 50 : 22);
    qsizetype p = 0;
    char marca = 0;
    if (!c.isEmpty() && (c.at(0) == '-' || c.at(0) == 'H' || c.at(0) == 'G'))
        marca = c.at(p++);
    if (!marca && !familiaNova())
        return recusa(10);
    // The quantity has three decimals in both widths; only the number of digits differs, so a
    // wrong family would shift every field after it.
    const int largQtd = familiaNova() ? 6 : 7;
    const QByteArray qtd = c.mid(p, largQtd), preco = c.mid(p + largQtd, 11);
    if (qtd.size() != largQtd || preco.size() != 11 || !SoDigitos(qtd) || !SoDigitos(preco))
        return recusa(3);
    p += largQtd + 11;
    // The rate ends where the discount's mark begins: "%" is followed by four digits, "&" by
    // fifteen.
    qsizetype fimAliq = p;
    while (fimAliq < c.size() && c.at(fimAliq) != '%' && c.at(fimAliq) != '&')
        ++fimAliq;
    const QByteArray aliq = c.mid(p, fimAliq - p);
    if (aliq.isEmpty() || !QByteArray("TFIN").contains(aliq.at(0)))
        return recusa(14);
    if (aliq.at(0) == 'T' && (!SoDigitos(aliq.mid(1)) || !e.aliquotas.contains(aliq.mid(1).toInt())))
        return recusa(18);
    p = fimAliq;
    const bool percentual = p < c.size() && c.at(p) == '%';
    const QByteArray desconto = c.mid(p + 1, percentual ? 4 : 15);
    if (p >= c.size() || !SoDigitos(desconto) || desconto.size() != (percentual ? 4 : 15))
        return recusa(5);
    p += 1 + desconto.size();
    // Unit (2) and code (13), then the line count and the description it sizes.
    const QByteArray resto = c.mid(p + 15);
    if (c.size() < p + 15)
        return recusa(10);
    bool ok = false;
    // The count may be one to three digits wide, so each width is tried until the rest fits: 38
    // characters a line, or 20 when the count is 0. For "02" and 76 characters, width 1 reads 0
    // and leaves 77, which is not 20; width 2 reads 2 and leaves 76, which fits.
    for (int k = 1; k <= 3 && !ok; ++k) {
        const QByteArray n = resto.left(k);
        if (SoDigitos(n))
            ok = resto.size() - k == (n.toInt() == 0 ? 20 : n.toInt() * 38);
    }
    if (!ok)
        return recusa(10);
    if (m_itens.size() >= 999)
        return recusa(41);

    const plat::Decimal q = plat::Decimal::deMantissa(qtd.toLongLong(), 3);
    // "H" gives the unit price three decimals instead of two.
    const plat::Decimal u = plat::Decimal::deMantissa(preco.toLongLong(), marca == 'H' ? 3 : 2);
    // Rounding comes before the discount. 0.333 at 3.99 is 1.32867, so 1.33; "%1000" is 10%,
    // rounded to 0.13, and the item is kept at 1.20. Its total is thus already net of its own
    // discount.
    plat::Decimal total = (q * u).arredondado(2);
    plat::Decimal d = percentual ? (total * plat::Decimal::deMantissa(desconto.toInt(), 4)).arredondado(2)
                                 : plat::Decimal::deMantissa(desconto.toLongLong(), 2);
    total -= d;
    e.descontos += d;
    m_itens.push_back({QString::fromLatin1(aliq), total, false});
    gravar();
    return {};
}

EmuladorMecaf::Resultado EmuladorMecaf::fecha()
{
    EstadoFiscalEmulado& e = estado();
    // Still among the items means 58, as with an underpaid receipt; no receipt at all means 22.
    if (e.estado != estPagamento)
        return {false, e.estado == estVenda ? 58 : 22, {}, false};
    if (m_pago < totalCupom())
        return {false, 58, {}, false};
    plat::Decimal bruto;
    for (const Item& i : m_itens) {
        if (i.cancelado)
            continue;
        // "NN" and "N00" are both the non-taxed totalizer.
        const QString chave = i.aliquota.startsWith(QLatin1Char('T')) ? i.aliquota : i.aliquota.left(1) + QStringLiteral("00");
        e.totais[chave] += i.total;
        bruto += i.total;
    }
    // Gross sales take the items before the receipt's adjustment and the grand total takes them
    // after it: items of 100.00 with a discount of 10.00 add 100.00 and 90.00.
    e.vendaBruta += bruto;
    e.grandeTotal += totalCupom();
    plat::Decimal troco = m_pago - totalCupom();
    for (const auto& [pos, v] : m_pagamentos)
        e.formasPagamento[pos].total += v;
    // Change leaves slot 0 whatever the customer paid with: 50.00 paid there for 47.00 adds 50.00
    // and takes back 3.00. The contains() test keeps the subtraction from creating that slot.
    if (!troco.ehZero() && e.formasPagamento.contains(0))
        e.formasPagamento[0].total -= troco;
    // Kept for a later cancellation, also after a restart. It must be read before the items and
    // the adjustment are cleared below.
    e.outros[QStringLiteral("Mecaf.Ultimo")] = totalCupom().paraTexto();
    e.estado = estLivre;
    m_itens.clear();
    m_pagamentos.clear();
    m_ajuste = m_pago = {};
    gravar();
    return {};
}

EmuladorMecaf::Resultado EmuladorMecaf::cancela()
{
    EstadoFiscalEmulado& e = estado();
    if (e.estado == estVenda || e.estado == estPagamento) {
        bool algum = false;
        for (const Item& i : m_itens)
            algum = algum || !i.cancelado;
        // A receipt without items cannot be cancelled.
        if (!algum)
            return {false, 51, {}, false};
        // Items cancelled one by one were counted by "12" already; totalCupom leaves them out, so
        // they are not counted twice.
        e.cancelamentos += totalCupom();
        e.estado = estLivre;
        m_itens.clear();
        m_pagamentos.clear();
        m_ajuste = m_pago = {};
        ++e.COO;
        gravar();
        return {};
    }
    const QString ultimo = e.outros.value(QStringLiteral("Mecaf.Ultimo"));
    if (e.estado != estLivre || ultimo.isEmpty())
        return {false, 32, {}, false};
    e.cancelamentos += mecafemu::decimal(ultimo);
    // Removing the entry makes a second cancellation of the same receipt fail with 32.
    e.outros.remove(QStringLiteral("Mecaf.Ultimo"));
    ++e.COO;
    gravar();
    return {};
}

// --- status and registers ------------------------------------------------------------------------

QByteArray EmuladorMecaf::statusBytes() const
{
    if (!m_status.isEmpty())
        return m_status;
    const EstadoFiscalEmulado& e = estadoLido();
    const QDate hoje = e.agora().date();
    // Four flag bytes with a fixed "00" after the first. In the payment phase with paper low, a is
    // 01, f is 40 and c is 10, which gives "0100400010". Bits 0x04 and 0x20 of a stand for the
    // conditions that make "10" answer 29 and 28.
    int a = 0, f = 0, b = 0, c = 0;
    if (e.estado == estVenda || e.estado == estPagamento)
        a |= 0x01;
    if (e.diaUltimaZ.isValid() && e.diaUltimaZ == hoje && !e.diaMovimento.isValid())
        a |= 0x04;
    if (e.zPendente(hoje))
        a |= 0x20;
    if (e.outros.value(QStringLiteral("Mecaf.Verao")) == QLatin1String("1"))
        a |= 0x40;
    if (papel() == Papel::Pouco)
        f |= 0x40;
    if (e.outros.value(QStringLiteral("Mecaf.RequerX")) == QLatin1String("1"))
        b |= 0x80;
    if (m_cheque)
        b |= 0x04;
    if (e.estado == estPagamento)
        c |= 0x10;
    return mecafemu::hex2(a) + "00" + mecafemu::hex2(f) + mecafemu::hex2(b) + mecafemu::hex2(c);
}

QByteArray EmuladorMecaf::registro(int n) const
{
    for (auto it = m_registros.rbegin(); it != m_registros.rend(); ++it)
        if (it->first == n)
            return it->second;
    const EstadoFiscalEmulado& e = estadoLido();
    const auto total = [&](const QString& chave) { return mecafemu::centavos(e.totais.value(chave)); };
    if (n >= 0 && n <= 15)
        return total(QStringLiteral("T%1").arg(n, 2, 10, QLatin1Char('0')));
    if (n >= 50 && n <= 81) {
        // Registers 50 to 65 are payment slots and 66 to 81 non-fiscal ones. Each is a
        // 16-character name and 15 digits; an empty slot sends blanks and zero, so the length
        // stays the same.
        const int p = n - 50;
        if (p < 16 && e.formasPagamento.contains(p))
            return e.formasPagamento[p].descricao.toLatin1().left(16).leftJustified(16, ' ') +
                   mecafemu::centavos(e.formasPagamento[p].total);
        if (p >= 16 && e.naoFiscais.contains(p))
            return e.naoFiscais[p].descricao.toLatin1().left(16).leftJustified(16, ' ') + mecafemu::centavos(e.naoFiscais[p].total);
        return QByteArray(16, ' ') + mecafemu::centavos(plat::Decimal());
    }
    switch (n) {
    case 32: return total(QStringLiteral("I00"));
    case 33: return total(QStringLiteral("N00"));
    case 34: return total(QStringLiteral("F00"));
    case 36: return mecafemu::centavos(e.descontos);
    case 37: return mecafemu::centavos(e.acrescimos);
    case 38: return mecafemu::centavos(e.cancelamentos);
    case 39: return mecafemu::centavos(e.grandeTotal, 19);
    case 40: return mecafemu::centavos(e.vendaBruta, 19);
    case 41: return mecafemu::digitos(e.COO, 6);
    case 42: return mecafemu::digitos(e.CRZ, 4);
    case 43: return mecafemu::digitos(e.CRO, 4);
    case 47: return m_versao;
    case 48: return "000001";
    case 49: return "MC01234567";
    case 82: return mecafemu::digitos(e.CCF, 6) + mecafemu::digitos(1, 6);
    case 83: {
        // The open movement day comes first, then the day of the last Z, and the clock's date only
        // when neither exists.
        const QDate d = e.diaMovimento.isValid() ? e.diaMovimento
                        : e.diaUltimaZ.isValid() ? e.diaUltimaZ
                                                 : e.agora().date();
        return d.toString(QStringLiteral("ddMMyy")).toLatin1();
    }
    case 84:
        // The open document's number shares the byte with the rounding flag, which counts as on
        // until "500" turns it off: with document 2 open the register reads "42".
        return mecafemu::hex2(m_documento |
                              (e.outros.value(QStringLiteral("Mecaf.Arredonda"), QStringLiteral("1")) == QLatin1String("1") ? 0x40 : 0));
    case 86: {
        int mascara = 0;
        // One bit for each ISS slot, bit 0 being slot 0. With the factory table only slot 3 is
        // set, so the mask is 8 and the register reads "000008".
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
            if (it.value().iss && it.key() < 16)
                mascara |= 1 << it.key();
        return "00" + mecafemu::hex2(mascara >> 8) + mecafemu::hex2(mascara);
    }
    case 87: return QByteArray(45, '0');
    case 88: return QByteArray("12.345.678/0001-95").leftJustified(18, ' ') + QByteArray("110042490114").leftJustified(15, ' ');
    case 96: return mecafemu::centavos(totalCupom());
    case 97: {
        // The sign goes after the digits because digitos cannot pad a negative number. 4.00 paid
        // of 10.00 reads "000000000000600-", still owed; change has no sign.
        const plat::Decimal d = m_pago - totalCupom();
        return mecafemu::centavos(d.sinal() < 0 ? -d : d) + (d.sinal() < 0 ? "-" : "");
    }
    default: return QByteArray(15, '0');
    }
}

// --- the state file --------------------------------------------------------------------------------

void EmuladorMecaf::carregarCupom()
{
    const EstadoFiscalEmulado& e = estadoLido();
    // Items are "rate:total:V", with "C" for a cancelled one, separated by ";". An entry without
    // exactly three parts is skipped. The phase of the sale is not restored here, as it lives in
    // e.estado.
    for (const QString& i : e.outros.value(QStringLiteral("Mecaf.Itens")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = i.split(QLatin1Char(':'));
        if (p.size() == 3)
            m_itens.push_back({p[0], mecafemu::decimal(p[1]), p[2] == QLatin1String("C")});
    }
    for (const QString& i : e.outros.value(QStringLiteral("Mecaf.Pagamentos")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = i.split(QLatin1Char(':'));
        if (p.size() == 2)
            m_pagamentos.emplace_back(p[0].toInt(), mecafemu::decimal(p[1]));
    }
    m_ajuste = mecafemu::decimal(e.outros.value(QStringLiteral("Mecaf.Ajuste"), QStringLiteral("0")));
    m_pago = mecafemu::decimal(e.outros.value(QStringLiteral("Mecaf.Pago"), QStringLiteral("0")));
    // With no entry the text is empty and toInt gives 0, no document open.
    m_documento = e.outros.value(QStringLiteral("Mecaf.Documento")).toInt();
}

void EmuladorMecaf::gravar()
{
    EstadoFiscalEmulado& e = estado();
    QStringList itens, pagamentos;
    for (const Item& i : m_itens)
        itens << i.aliquota + QLatin1Char(':') + i.total.paraTexto() + (i.cancelado ? QStringLiteral(":C") : QStringLiteral(":V"));
    for (const auto& [pos, v] : m_pagamentos)
        pagamentos << QString::number(pos) + QLatin1Char(':') + v.paraTexto();
    // The receipt goes into the same state as the counters and one gravarEstado saves both, so a
    // command has to finish its changes to either before it calls gravar.
    e.outros[QStringLiteral("Mecaf.Itens")] = itens.join(QLatin1Char(';'));
    e.outros[QStringLiteral("Mecaf.Pagamentos")] = pagamentos.join(QLatin1Char(';'));
    e.outros[QStringLiteral("Mecaf.Ajuste")] = m_ajuste.paraTexto();
    e.outros[QStringLiteral("Mecaf.Pago")] = m_pago.paraTexto();
    e.outros[QStringLiteral("Mecaf.Documento")] = QString::number(m_documento);
    gravarEstado();
}

}  // namespace ecfteste
