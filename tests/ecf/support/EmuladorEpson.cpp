#include "EmuladorEpson.h"

#include <chrono>

namespace ecfteste {

namespace {

constexpr char STX = 2, ETX = 3, ACK = 6, NAK = 21, ESC = 27, FS = 28;
// A frame left half-sent longer than this is forgotten.
constexpr int EsperaQuadroMs = 300;
// The progress notice of a long command: sequence 0x80, no fields.
const QByteArray Intermediario("\x02\x80\x03"
                               "0085",
                               7);

qint64 relogioMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool escapavel(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u == 2 || u == 3 || (u >= 0x1A && u <= 0x1F);
}

QByteArray palavra(quint16 v)
{
    QByteArray b;
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
    return b;
}

QString hex4(quint16 v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

// The fields of a frame's body (between the sequence and ETX) split at the unescaped FS, unescaped.
QList<QByteArray> campos(const QByteArray& corpo)
{
    QList<QByteArray> r;
    QByteArray atual;
    for (qsizetype i = 0; i < corpo.size(); ++i) {
        const char c = corpo.at(i);
        if (c == ESC && i + 1 < corpo.size() && escapavel(corpo.at(i + 1))) {
            atual.append(corpo.at(++i));
        } else if (c == FS) {
            r << atual;
            atual.clear();
        } else {
            atual.append(c);
        }
    }
    r << atual;
    return r;
}

// Where the frame that begins `b` (at its STX) ends its body: the position of the first ETX not
// escaped, or -1 while it has not come.
qsizetype fimCorpo(const QByteArray& b)
{
    for (qsizetype i = 2; i < b.size(); ++i) {
        if (b.at(i) == ESC && i + 1 < b.size() && escapavel(b.at(i + 1)))
            ++i;
        else if (b.at(i) == ETX)
            return i;
    }
    return -1;
}

bool hexadecimal(const QByteArray& t)
{
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

QString chaveOutros(const char* nome)
{
    return QStringLiteral("Epson.") + QLatin1String(nome);
}

}  // namespace

QString PedidoEpson::nome() const
{
    return hex4(codigo);
}

QString PedidoEpson::nomeExtensao() const
{
    return hex4(extensao);
}

EmuladorEpson::EmuladorEpson(int numeroCOM, const QString& arquivoEstado, int baud)
    : EmuladorECF(numeroCOM, arquivoEstado)
{
    exigirBaud(baud);
    instalarEstado();
    instalarTabelas();
    instalarLeituras();
    instalarCheque();
    instalarCupom();
    iniciar();
}

EmuladorEpson::~EmuladorEpson()
{
    parar();
}

void EmuladorEpson::tratarComando(const QString& codigo, Tratador tratador)
{
    std::lock_guard trava(m_mutex);
    const QString chave = codigo.toUpper();
    // The code alone takes the whole command: its extensions' own handlers go.
    if (!chave.contains(QLatin1Char('/')))
        std::erase_if(m_tratadores, [&chave](const auto& t) { return t.first.startsWith(chave + QLatin1Char('/')); });
    m_tratadores[chave] = std::move(tratador);
}

void EmuladorEpson::falharComando(const QString& codigo, const FalhaEpson& falha, int ocorrencia, int vezes)
{
    std::lock_guard trava(m_mutex);
    m_roteiro.push_back({codigo.toUpper(), falha, qMax(0, ocorrencia - 1), qMax(1, vezes)});
}

void EmuladorEpson::chequeNuncaInserido(bool nunca)
{
    std::lock_guard trava(m_mutex);
    m_chequeNunca = nunca;
}

QList<QByteArray> EmuladorEpson::quadros() const
{
    std::lock_guard trava(m_mutex);
    return m_quadros;
}

QList<PedidoEpson> EmuladorEpson::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

QStringList EmuladorEpson::nomesComandos() const
{
    std::lock_guard trava(m_mutex);
    QStringList r;
    for (const PedidoEpson& p : m_comandos)
        r << (p.extensao ? p.nome() + QLatin1Char('/') + p.nomeExtensao() : p.nome());
    return r;
}

QByteArray EmuladorEpson::confirmacoes() const
{
    std::lock_guard trava(m_mutex);
    return m_confirmacoes;
}

void EmuladorEpson::limparQuadros()
{
    std::lock_guard trava(m_mutex);
    m_quadros.clear();
    m_comandos.clear();
    m_confirmacoes.clear();
}

// --- the printer's own state ----------------------------------------------------------------------

int EmuladorEpson::contador(const char* nome) const
{
    std::lock_guard trava(m_mutex);
    return const_cast<EmuladorEpson*>(this)->estado().outros.value(chaveOutros(nome)).toInt();
}

void EmuladorEpson::definirContador(const char* nome, int valor)
{
    std::lock_guard trava(m_mutex);
    estado().outros.insert(chaveOutros(nome), QString::number(valor));
}

int EmuladorEpson::documento() const
{
    std::lock_guard trava(m_mutex);
    const EstadoFiscalEmulado& e = const_cast<EmuladorEpson*>(this)->estado();
    switch (e.estado) {
    case estVenda:
    case estPagamento: return 1;
    case estNaoFiscal: return 8;
    case estRelatorio: {
        // A managerial report unless a linked receipt was opened.
        const int bits = e.outros.value(chaveOutros("Documento")).toInt();
        return bits == 3 || bits == 4 ? bits : 2;
    }
    default: return 0;
    }
}

void EmuladorEpson::abrirDocumento(int bits)
{
    std::lock_guard trava(m_mutex);
    EstadoFiscalEmulado& e = estado();
    e.outros.insert(chaveOutros("Documento"), QString::number(bits));
    e.outros.remove(chaveOutros("Pagamento"));
    switch (bits) {
    case 1: e.estado = estVenda; break;
    case 2:
    case 3:
    case 4: e.estado = estRelatorio; break;
    case 8: e.estado = estNaoFiscal; break;
    default:
        e.estado = estLivre;
        e.outros.remove(chaveOutros("Documento"));
        break;
    }
}

bool EmuladorEpson::emPagamento() const
{
    std::lock_guard trava(m_mutex);
    const EstadoFiscalEmulado& e = const_cast<EmuladorEpson*>(this)->estado();
    return e.estado == estPagamento || e.outros.value(chaveOutros("Pagamento")) == QLatin1String("1");
}

void EmuladorEpson::novoDocumento(EstadoFiscalEmulado& e)
{
    ++e.COO;
    if (!e.diaMovimento.isValid()) {
        e.diaMovimento = e.agora().date();
        e.outros.insert(chaveOutros("Movimento"), e.agora().toString(Qt::ISODate));
        e.outros.insert(chaveOutros("COOInicial"), QString::number(e.COO));
    }
}

QDateTime EmuladorEpson::inicioMovimento() const
{
    std::lock_guard trava(m_mutex);
    const EstadoFiscalEmulado& e = const_cast<EmuladorEpson*>(this)->estado();
    if (!e.diaMovimento.isValid())
        return {};
    const QDateTime d = QDateTime::fromString(e.outros.value(chaveOutros("Movimento")), Qt::ISODate);
    return d.isValid() && d.date() == e.diaMovimento ? d : QDateTime(e.diaMovimento, QTime(0, 0));
}

QDateTime EmuladorEpson::ultimaZ() const
{
    std::lock_guard trava(m_mutex);
    const EstadoFiscalEmulado& e = const_cast<EmuladorEpson*>(this)->estado();
    const QDateTime d = QDateTime::fromString(e.outros.value(chaveOutros("UltimaZ")), Qt::ISODate);
    if (d.isValid())
        return d;
    return e.diaUltimaZ.isValid() ? QDateTime(e.diaUltimaZ, QTime(0, 0)) : QDateTime();
}

quint16 EmuladorEpson::statusImpressora() const
{
    std::lock_guard trava(m_mutex);
    const EstadoFiscalEmulado& e = const_cast<EmuladorEpson*>(this)->estado();
    quint16 s = 0;
    if (e.outros.value(chaveOutros("PoucoPapel")) == QLatin1String("1"))
        s |= 0x0001;
    const QString cheque = e.outros.value(chaveOutros("Cheque"));
    if (cheque == QLatin1String("pronto"))
        s |= 0x0060;
    else if (cheque.startsWith(QLatin1String("imprimindo")) || cheque == QLatin1String("aguardando"))
        s |= 0x0200;
    else if (cheque.startsWith(QLatin1String("cmc7")))
        s |= 0x0600;
    else if (cheque == QLatin1String("lido"))
        s |= 0x0010;
    return s;
}

quint16 EmuladorEpson::statusFiscal() const
{
    std::lock_guard trava(m_mutex);
    const EstadoFiscalEmulado& e = const_cast<EmuladorEpson*>(this)->estado();
    quint16 s = 0xC000 | quint16(documento());
    // A cheque being printed or awaited.
    const QString cheque = e.outros.value(chaveOutros("Cheque"));
    if (cheque.startsWith(QLatin1String("imprimindo")) || cheque == QLatin1String("aguardando"))
        s |= 0x0060;
    return s;
}

// --- the fields of the wire -----------------------------------------------------------------------

QByteArray EmuladorEpson::dinheiro(const plat::Decimal& v)
{
    return QByteArray::number(static_cast<qint64>(v.arredondado(2).mantissa()));
}

plat::Decimal EmuladorEpson::deDinheiro(const QByteArray& t)
{
    const QByteArray d = t.trimmed();
    bool ok = !d.isEmpty();
    for (const char c : d)
        ok = ok && c >= '0' && c <= '9';
    return ok ? plat::Decimal::deMantissa(d.toLongLong(), 2) : plat::Decimal();
}

QByteArray EmuladorEpson::soma(const QByteArray& bytes)
{
    unsigned s = 0;
    for (const char c : bytes)
        s += static_cast<unsigned char>(c);
    return hex4(quint16(s & 0xFFFF)).toLatin1();
}

QByteArray EmuladorEpson::escapar(const QByteArray& campo)
{
    QByteArray r;
    for (const char c : campo) {
        if (escapavel(c))
            r.append(ESC);
        r.append(c);
    }
    return r;
}

QByteArray EmuladorEpson::quadroResposta(quint8 seq, quint16 impressora, quint16 fiscal, quint16 retorno,
                                         const QList<QByteArray>& dados)
{
    QByteArray q;
    q.append(STX).append(char(seq));
    q.append(escapar(palavra(impressora))).append(FS);
    q.append(escapar(palavra(fiscal))).append(FS);
    // The third field, which the drivers ignore.
    q.append(escapar(QByteArray(2, '\0'))).append(FS);
    q.append(escapar(palavra(retorno)));
    if (!dados.isEmpty()) {
        // The data begin after an empty field, so an empty first datum is not taken for it.
        q.append(FS);
        for (const QByteArray& d : dados)
            q.append(FS).append(escapar(d));
    }
    q.append(ETX);
    return q + soma(q);
}

// --- frames ----------------------------------------------------------------------------------------

void EmuladorEpson::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    const qint64 agora = relogioMs();
    // What a sender gave up on long ago is no part of what comes now.
    if (!m_pendente.isEmpty() && agora - m_ultimoByte > EsperaQuadroMs)
        m_pendente.clear();
    m_ultimoByte = agora;
    m_pendente += bytes;
    while (!m_pendente.isEmpty()) {
        const char c = m_pendente.at(0);
        if (c != STX) {
            m_pendente.remove(0, 1);
            if (c == ACK || c == NAK)
                m_confirmacoes.append(c);
            if (c == ACK && !m_aposACK.isEmpty()) {
                const QByteArray r = m_aposACK;
                m_aposACK.clear();
                m_ultimaResposta = r;
                responder(r);
            } else if (c == NAK && (!m_aposNAK.isEmpty() || !m_ultimaResposta.isEmpty())) {
                // The reply again, whole (a damaged one's good twin when it was the damaged one).
                const QByteArray r = m_aposNAK.isEmpty() ? m_ultimaResposta : m_aposNAK;
                m_aposNAK.clear();
                responder(r);
            }
            continue;
        }
        const qsizetype fim = fimCorpo(m_pendente);
        if (fim < 0 || m_pendente.size() < fim + 5)
            return;
        const QByteArray quadro = m_pendente.left(fim + 5);
        m_pendente.remove(0, fim + 5);
        atenderQuadro(quadro);
    }
}

void EmuladorEpson::atenderQuadro(const QByteArray& quadro)
{
    m_quadros << quadro;
    const QByteArray chk = quadro.right(4);
    const bool seqBoa = quadro.size() > 6 && static_cast<unsigned char>(quadro.at(1)) >= 0x81;
    if (!seqBoa || !hexadecimal(chk) || soma(quadro.left(quadro.size() - 4)) != chk) {
        responder(QByteArray(1, NAK));
        return;
    }
    // The same bytes again: the driver missed the reply; it gets it again, the command not run twice.
    if (quadro == m_ultimoQuadro && !m_ultimaResposta.isEmpty()) {
        m_aposACK.clear();
        m_aposNAK.clear();
        responder(QByteArray(1, ACK) + m_ultimaResposta);
        return;
    }
    PedidoEpson pedido;
    pedido.seq = static_cast<unsigned char>(quadro.at(1));
    const QList<QByteArray> c = campos(quadro.mid(2, quadro.size() - 7));
    if (c.size() < 2 || c.at(0).size() != 2 || c.at(1).size() != 2) {
        // A frame of good sum but no command in it.
        const QByteArray r = quadroResposta(pedido.seq, statusImpressora(), statusFiscal(), 0x0201, {});
        responder(QByteArray(1, ACK) + r);
        return;
    }
    auto numero = [](const QByteArray& b) {
        return quint16((static_cast<unsigned char>(b.at(0)) << 8) | static_cast<unsigned char>(b.at(1)));
    };
    pedido.codigo = numero(c.at(0));
    pedido.extensao = numero(c.at(1));
    pedido.params = c.mid(2);
    executar(quadro, pedido);
}

void EmuladorEpson::executar(const QByteArray& quadro, const PedidoEpson& pedido)
{
    const std::optional<FalhaEpson> falha = falhaPara(pedido);
    using T = FalhaEpson::Tipo;
    if (falha && falha->tipo == T::Silencio)
        return;
    if (falha && falha->tipo == T::NAK) {
        responder(QByteArray(1, NAK));
        return;
    }
    if (falha && falha->tipo == T::ACK) {
        responder(QByteArray(1, char(falha->ack)));
        return;
    }
    RespostaEpson r;
    if (falha && falha->tipo == T::Retorno) {
        r = RecusaEpson(falha->retorno);
    } else if (const Tratador* t = achar(pedido)) {
        m_comandos << pedido;
        r = (*t)(pedido, estado());
        gravarEstado();
    } else {
        r = RecusaEpson(0x0202);
    }
    const QByteArray resposta = quadroResposta(pedido.seq, statusImpressora() | r.maisImpressora,
                                               statusFiscal() | r.maisFiscal, r.retorno, r.dados);
    m_ultimoQuadro = quadro;
    m_ultimaResposta = resposta;
    m_aposACK.clear();
    m_aposNAK.clear();
    QByteArray saida = falha && falha->tipo == T::SemACK ? QByteArray() : QByteArray(1, ACK);
    if (r.longo || (falha && falha->tipo == T::Intermediario))
        saida += Intermediario;
    if (falha && falha->tipo == T::ChecksumErrado) {
        // The sum's last digit off by one; the good reply follows the driver's NAK.
        QByteArray ruim = resposta;
        char& ultimo = ruim[ruim.size() - 1];
        ultimo = ultimo == '0' ? '1' : '0';
        m_aposNAK = resposta;
        saida += ruim;
    } else if (falha && falha->tipo == T::SeqErrada) {
        // A reply to the command before this one; this one's follows the driver's ACK of it.
        const quint8 outra = pedido.seq == 0x81 ? 0xFF : quint8(pedido.seq - 1);
        saida += quadroResposta(outra, statusImpressora() | r.maisImpressora, statusFiscal() | r.maisFiscal,
                                r.retorno, r.dados);
        m_aposACK = resposta;
    } else {
        saida += resposta;
    }
    responder(saida);
}

// Every scripted fault counts the frames of its own command; the first one due applies.
std::optional<FalhaEpson> EmuladorEpson::falhaPara(const PedidoEpson& pedido)
{
    const QString nome = pedido.nome();
    const QString comExtensao = nome + QLatin1Char('/') + pedido.nomeExtensao();
    return ProximaFalhaRoteiro(m_roteiro, [&](const Roteiro& r) {
        return r.codigo.isEmpty() || r.codigo == nome || r.codigo == comExtensao;
    });
}

const EmuladorEpson::Tratador* EmuladorEpson::achar(const PedidoEpson& pedido) const
{
    auto it = m_tratadores.find(pedido.nome() + QLatin1Char('/') + pedido.nomeExtensao());
    if (it == m_tratadores.end())
        it = m_tratadores.find(pedido.nome());
    return it == m_tratadores.end() ? nullptr : &it->second;
}

// --- status, identification, counters, totals and dates --------------------------------------------

namespace {

using D = plat::Decimal;

QByteArray sn(bool v)
{
    return v ? "S" : "N";
}

QByteArray numero(int v)
{
    return QByteArray::number(v);
}

D somaOutros(const EstadoFiscalEmulado& e, const char* nome)
{
    return D::deTexto(e.outros.value(chaveOutros(nome)));
}

}  // namespace

void EmuladorEpson::instalarEstado()
{
    // Serial numbers, model, sub-model, firmware and the basic software's date.
    tratarComando(QStringLiteral("0402"), [this](const PedidoEpson&, EstadoFiscalEmulado&) {
        const Identidade& id = identidade;
        RespostaEpson r;
        r.dados = {id.numSerie, id.numSerieMFD, id.modelo, id.subModelo, "EPSON", id.versao, "", "",
                   data(id.dataSB), "120000"};
        return r;
    });
    tratarComando(QStringLiteral("0905"), [this](const PedidoEpson&, EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = {numero(identidade.colunas)};
        return r;
    });
    tratarComando(QStringLiteral("0585"), [this](const PedidoEpson&, EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = {numero(identidade.casasQtd), numero(identidade.casasPreco)};
        return r;
    });
    // The printer's devices: the cheque printer in P4, the CMC7 reader in P14.
    tratarComando(QStringLiteral("090A"), [this](const PedidoEpson&, EstadoFiscalEmulado&) {
        RespostaEpson r;
        for (int i = 0; i < 16; ++i)
            r.dados << "N";
        r.dados[4] = sn(identidade.cheque);
        r.dados[14] = sn(identidade.cmc7);
        return r;
    });
    tratarComando(QStringLiteral("0502"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        RespostaEpson r;
        const QDateTime agora = e.agora();
        r.dados = {data(agora.date()), hora(agora.time())};
        return r;
    });
    // The shop's identification: header, CNPJ, IE, IM, ECF and shop numbers, the current user.
    tratarComando(QStringLiteral("0507"), [this](const PedidoEpson&, EstadoFiscalEmulado&) {
        const Identidade& id = identidade;
        RespostaEpson r;
        r.dados = {id.cliche, "", "", "", "", id.cnpj, id.ie, id.im, id.numECF, id.numLoja, "", id.usuario};
        return r;
    });
    // The day's totals, in hundredths.
    tratarComando(QStringLiteral("0906"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        QList<QByteArray> d(21, "0");
        d[0] = dinheiro(e.grandeTotal + e.vendaBruta);
        d[1] = dinheiro(e.vendaBruta);
        d[2] = dinheiro(e.cancelamentos);
        d[3] = dinheiro(e.descontos);
        d[8] = dinheiro(e.acrescimos);
        d[11] = dinheiro(somaOutros(e, "CancelamentosOPNF"));
        d[12] = dinheiro(somaOutros(e, "DescontosOPNF"));
        d[13] = dinheiro(somaOutros(e, "AcrescimosOPNF"));
        d[14] = dinheiro(somaOutros(e, "Troco"));
        d[15] = dinheiro(e.totais.value(QStringLiteral("F1")));
        d[16] = dinheiro(e.totais.value(QStringLiteral("I1")));
        d[17] = dinheiro(e.totais.value(QStringLiteral("N1")));
        d[18] = dinheiro(e.totais.value(QStringLiteral("FS1")));
        d[19] = dinheiro(e.totais.value(QStringLiteral("IS1")));
        d[20] = dinheiro(e.totais.value(QStringLiteral("NS1")));
        RespostaEpson r;
        r.dados = d;
        return r;
    });
    // The counters: COO, CRZ, CRO, GNF, CDC, GNFC, GRG, CCF, CFC, CFD, (unused), NCN, the COO of the
    // last linked receipt.
    tratarComando(QStringLiteral("0907"), [this](const PedidoEpson&, EstadoFiscalEmulado& e) {
        RespostaEpson r;
        r.dados = {numero(e.COO),           numero(e.CRZ),           numero(e.CRO),           numero(e.GNF),
                   numero(contador("CDC")), numero(contador("GNFC")), numero(contador("GRG")), numero(e.CCF),
                   numero(contador("CFC")), numero(contador("CFD")), "0",                     numero(contador("NCN")),
                   numero(contador("UltimoCCD"))};
        return r;
    });
    // The movement's start, the last Z, the first COO of the day and the Z reductions left.
    tratarComando(QStringLiteral("080A"), [this](const PedidoEpson&, EstadoFiscalEmulado& e) {
        const QDateTime mov = inicioMovimento(), z = ultimaZ();
        auto dia = [](const QDateTime& d) { return d.isValid() ? data(d.date()) : QByteArray("00000000"); };
        auto hh = [](const QDateTime& d) { return d.isValid() ? hora(d.time()) : QByteArray("000000"); };
        RespostaEpson r;
        r.dados = {dia(mov), hh(mov), dia(z), hh(z), e.outros.value(chaveOutros("COOInicial"), QStringLiteral("0")).toLatin1(),
                   "0", "0", e.outros.value(chaveOutros("ZRestantes"), QStringLiteral("1500")).toLatin1()};
        return r;
    });
    // The fiscal day: 2 blocked, 3 an X reading due, 4 a Z due, 0 otherwise.
    tratarComando(QStringLiteral("0810"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        QByteArray codigo = "0";
        if (e.estado == estBloqueada)
            codigo = "2";
        else if (e.estado == estRequerZ || e.zPendente(e.agora().date()))
            codigo = "4";
        else if (e.estado == estRequerX)
            codigo = "3";
        RespostaEpson r;
        r.dados = {codigo};
        return r;
    });
    // The open receipt's totals: P2 paid so far, P10 its phase (1 items, 2 payments).
    tratarComando(QStringLiteral("0A0A"), [this](const PedidoEpson&, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda && e.estado != estPagamento)
            return RecusaEpson(0x0102);
        QList<QByteArray> d(11, "0");
        d[0] = dinheiro(somaOutros(e, "Cupom.Total"));
        d[2] = dinheiro(somaOutros(e, "Cupom.Pago"));
        d[10] = emPagamento() ? "2" : "1";
        RespostaEpson r;
        r.dados = d;
        return r;
    });
    // A flag of the printer's as "S" or "N": the drawer open, summer time, the ISSQN discount.
    const auto bandeira = [](const char* nome) {
        return [nome](const PedidoEpson&, EstadoFiscalEmulado& e) {
            RespostaEpson r;
            r.dados = {sn(e.outros.value(chaveOutros(nome)) == QLatin1String("1"))};
            return r;
        };
    };
    tratarComando(QStringLiteral("0708"), bandeira("GavetaAberta"));
    tratarComando(QStringLiteral("0511"), bandeira("HorarioVerao"));
    tratarComando(QStringLiteral("0513"), bandeira("DescontoISSQN"));
    // Summer time switched on or off, whichever it was not.
    tratarComando(QStringLiteral("0510"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        const bool ligado = e.outros.value(chaveOutros("HorarioVerao")) == QLatin1String("1");
        e.outros.insert(chaveOutros("HorarioVerao"), ligado ? QStringLiteral("0") : QStringLiteral("1"));
        return RespostaEpson();
    });
    // The kind of the last document (1 receipt, 2 Z, 3 X, 24 non-fiscal, 27 linked …).
    tratarComando(QStringLiteral("0908"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        RespostaEpson r;
        r.dados = {e.outros.value(chaveOutros("UltimoDocumento"), QStringLiteral("0")).toLatin1()};
        return r;
    });
}

// --- the tables ------------------------------------------------------------------------------------

namespace {

// A parameter read as a whole number (none when it is not one).
std::optional<int> inteiro(const QByteArray& t)
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The first free position from 1 to `ultima` (0: none).
template <class Mapa>
int livre(const Mapa& m, int ultima)
{
    for (int i = 1; i <= ultima; ++i)
        if (!m.contains(i))
            return i;
    return 0;
}

constexpr int Posicoes = 20;

// A voucher or report programmed in the first free position; one of the same description (in any
// case) answers `repetida`, a full table 0E16.
template <class Mapa>
RespostaEpson programar(Mapa& m, const typename Mapa::mapped_type& novo, quint16 repetida)
{
    for (const auto& x : std::as_const(m))
        if (x.descricao.compare(novo.descricao, Qt::CaseInsensitive) == 0)
            return RecusaEpson(repetida);
    const int pos = livre(m, Posicoes);
    if (pos == 0)
        return RecusaEpson(0x0E16);
    m.insert(pos, novo);
    return RespostaEpson();
}

}  // namespace

QString EmuladorEpson::indiceAliquota(int posicao, bool iss)
{
    return (iss ? QStringLiteral("S") : QStringLiteral("T")) + QString::number(posicao).rightJustified(2, QLatin1Char('0'));
}

void EmuladorEpson::instalarTabelas()
{
    // The rates as triples: index, rate and the day's total.
    tratarComando(QStringLiteral("0542"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        RespostaEpson r;
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it) {
            const QString indice = indiceAliquota(it.key(), it->iss);
            r.dados << indice.toLatin1() << dinheiro(it->valor) << dinheiro(e.totais.value(indice));
        }
        return r;
    });
    // A new rate in the next free position (/0001 a service one): the rate in hundredths of a percent.
    // The printer takes none once the day's movement began.
    tratarComando(QStringLiteral("0540"), [](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        const std::optional<int> v = inteiro(c.param(0));
        if (c.params.size() != 1 || !v || *v <= 0 || *v >= 10000)
            return RecusaEpson(0x0910);
        if (e.diaMovimento.isValid())
            return RecusaEpson(0x0802);
        const int pos = livre(e.aliquotas, 16);
        if (pos == 0)
            return RecusaEpson(0x0904);
        e.aliquotas.insert(pos, {plat::Decimal::deMantissa(*v, 2), c.extensao == 1});
        return RespostaEpson();
    });

    // Payment methods: how many are defined, then each by its position (description, linked
    // receipts allowed), an undefined one answering 090C.
    tratarComando(QStringLiteral("0901/0000"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        RespostaEpson r;
        r.dados = {numero(int(e.formasPagamento.size()))};
        return r;
    });
    // The method a command names by its first parameter (none: 090C).
    const auto daForma = [](auto dados) {
        return [dados](const PedidoEpson& c, EstadoFiscalEmulado& e) {
            const std::optional<int> k = inteiro(c.param(0));
            if (!k || !e.formasPagamento.contains(*k))
                return RecusaEpson(0x090C);
            RespostaEpson r;
            r.dados = dados(e.formasPagamento[*k]);
            return r;
        };
    };
    tratarComando(QStringLiteral("050D"), daForma([](const EstadoFiscalEmulado::FormaPagamento& f) {
                      return QList<QByteArray>{f.descricao.toLatin1(), sn(f.vinculado)};
                  }));
    // A payment method programmed (/0001 allowing linked receipts): position and description (15).
    tratarComando(QStringLiteral("050C"), [](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        const std::optional<int> pos = inteiro(c.param(0));
        const QString descricao = QString::fromLatin1(c.param(1)).trimmed();
        if (!pos || *pos < 1 || *pos > Posicoes)
            return RecusaEpson(0x050E);
        if (descricao.isEmpty() || c.param(1).size() > 15)
            return RecusaEpson(0x050F);
        if (e.formasPagamento.contains(*pos))
            return RecusaEpson(0x050D);
        e.formasPagamento.insert(*pos, {descricao, plat::Decimal(), c.extensao == 1});
        return RespostaEpson();
    });
    // A payment method's day: description and total.
    tratarComando(QStringLiteral("0902/0000"), daForma([](const EstadoFiscalEmulado::FormaPagamento& f) {
                      return QList<QByteArray>{f.descricao.toLatin1(), dinheiro(f.total)};
                  }));

    // Non-fiscal vouchers by position 1..20: description, total, counter; an empty position answers
    // no fields.
    tratarComando(QStringLiteral("0902/0001"), [](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        const std::optional<int> i = inteiro(c.param(0));
        if (!i || *i < 1 || *i > Posicoes)
            return RecusaEpson(0x0701);
        RespostaEpson r;
        if (const auto it = e.naoFiscais.constFind(*i); it != e.naoFiscais.constEnd())
            r.dados = {it->descricao.toLatin1(), dinheiro(it->total), numero(it->contador)};
        return r;
    });
    tratarComando(QStringLiteral("0572"), [](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        const QString descricao = QString::fromLatin1(c.param(0)).trimmed();
        if (descricao.isEmpty())
            return RecusaEpson(0x0E15);
        return programar(e.naoFiscais, {descricao, plat::Decimal(), 0}, 0x0E1C);
    });

    // Managerial reports: how many, then each by position 1..N (description, counter).
    tratarComando(QStringLiteral("0901/0002"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        RespostaEpson r;
        r.dados = {numero(int(e.relatorios.size()))};
        return r;
    });
    tratarComando(QStringLiteral("0902/0002"), [](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        const std::optional<int> i = inteiro(c.param(0));
        if (!i || !e.relatorios.contains(*i))
            return RecusaEpson(0x0E17);
        const auto& g = e.relatorios[*i];
        RespostaEpson r;
        r.dados = {g.descricao.toLatin1(), numero(g.contador)};
        return r;
    });
    tratarComando(QStringLiteral("0570"), [](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        const QString descricao = QString::fromLatin1(c.param(0)).trimmed();
        if (descricao.isEmpty() || c.param(0).size() > 15)
            return RecusaEpson(0x0E1E);
        return programar(e.relatorios, {descricao, 0}, 0x0E1D);
    });
}

// --- readings and the Z reduction -------------------------------------------------------------------

namespace {

constexpr int LinhasPorBloco = 8;

QByteArray brasil(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2).toLatin1();
}

QString chaveZ(int crz, const char* parte = nullptr)
{
    QString c = QStringLiteral("Epson.Z.") + QString::number(crz);
    if (parte)
        c += QLatin1Char('.') + QLatin1String(parte);
    return c;
}

QList<QByteArray> partes(const QString& t)
{
    QList<QByteArray> r;
    if (!t.isEmpty())
        for (const QString& p : t.split(QLatin1Char(';')))
            r << p.toLatin1();
    return r;
}

// A Z reduction's line in a fiscal memory reading, from the data kept for 090D.
QByteArray linhaZ(const QList<QByteArray>& d)
{
    return "CRZ " + d.value(0).rightJustified(4, '0') + " COO " + d.value(1).rightJustified(6, '0') + " VB " +
           brasil(EmuladorEpson::deDinheiro(d.value(3)));
}

QString juntar(const QList<QByteArray>& l)
{
    QStringList r;
    for (const QByteArray& b : l)
        r << QString::fromLatin1(b);
    return r.join(QLatin1Char(';'));
}

}  // namespace

void EmuladorEpson::instalarLeituras()
{
    // The X reading: printed (a document of its own), or returned through the port in blocks
    // (/0001 the first, /0003 the next), each "1", "S" while more follow, then its lines.
    auto leituraX = [this](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaEpson(0x0101);
        if (c.extensao == 3) {
            if (m_proximaLinha >= m_leitura.size())
                return RecusaEpson(0x080A);
        } else {
            const QDateTime agora = e.agora();
            m_leitura = {"LEITURA X", "DATA: " + agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toLatin1(),
                         "COO: " + QByteArray::number(e.COO + 1).rightJustified(6, '0'),
                         "CRZ: " + QByteArray::number(e.CRZ).rightJustified(4, '0'),
                         "GRANDE TOTAL: " + brasil(e.grandeTotal + e.vendaBruta),
                         "VENDA BRUTA: " + brasil(e.vendaBruta), "CANCELAMENTOS: " + brasil(e.cancelamentos),
                         "DESCONTOS: " + brasil(e.descontos), "ACRESCIMOS: " + brasil(e.acrescimos)};
            for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it) {
                const QString indice = indiceAliquota(it.key(), it->iss);
                m_leitura << indice.toLatin1() + " " + brasil(it->valor) + "% " + brasil(e.totais.value(indice));
            }
            m_proximaLinha = 0;
            if (c.extensao == 0) {
                // Printed: one more document; an X reading due is done.
                novoDocumento(e);
                ++e.GNF;
                if (e.estado == estRequerX)
                    e.estado = estLivre;
                e.outros.insert(chaveOutros("UltimoDocumento"), QStringLiteral("3"));
                RespostaEpson r;
                r.longo = true;
                return r;
            }
        }
        RespostaEpson r;
        r.longo = true;
        const QList<QByteArray> bloco = m_leitura.mid(m_proximaLinha, LinhasPorBloco);
        m_proximaLinha += bloco.size();
        r.dados = QList<QByteArray>{"1", sn(m_proximaLinha < m_leitura.size())} + bloco;
        return r;
    };
    tratarComando(QStringLiteral("0802"), leituraX);
    tratarComando(QStringLiteral("0805"), leituraX);

    // The Z reduction, with the printer's clock moved to the given moment (/0001: date and time,
    // within 300 s of it), the day's data kept for 090D.
    tratarComando(QStringLiteral("0801"), [this](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaEpson(0x0102);
        QDateTime quando = e.agora();
        if (c.extensao == 1) {
            const QDateTime dado(QDate::fromString(QString::fromLatin1(c.param(0)), QStringLiteral("ddMMyyyy")),
                                 QTime::fromString(QString::fromLatin1(c.param(1)), QStringLiteral("HHmmss")));
            if (!dado.isValid())
                return RecusaEpson(0x0502);
            if (qAbs(dado.secsTo(quando)) > 300)
                return RecusaEpson(0x0503);
            quando = dado;
            if (e.relogio.isValid())
                e.relogio = dado;
        }
        const plat::Decimal gt = e.grandeTotal + e.vendaBruta;
        QList<QByteArray> d(25, "0");
        d[0] = numero(e.CRZ + 1);
        d[1] = numero(e.COO + 1);
        d[2] = numero(e.CRO);
        d[3] = dinheiro(e.vendaBruta);
        const char* naoTributados[] = {"F1", "I1", "N1", "FS1", "IS1", "NS1"};
        for (int i = 0; i < 6; ++i)
            d[4 + i] = dinheiro(e.totais.value(QLatin1String(naoTributados[i])));
        d[10] = dinheiro(e.cancelamentos);
        d[12] = dinheiro(somaOutros(e, "CancelamentosOPNF"));
        d[13] = dinheiro(e.descontos);
        d[15] = dinheiro(somaOutros(e, "DescontosOPNF"));
        d[16] = dinheiro(e.acrescimos);
        d[18] = dinheiro(somaOutros(e, "AcrescimosOPNF"));
        d[21] = dinheiro(somaOutros(e, "TotalOPNF"));
        d[22] = data(quando.date());
        d[23] = hora(quando.time());
        d[24] = dinheiro(gt);
        QList<QByteArray> icms, iss;
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
            (it->iss ? iss : icms) << dinheiro(it->valor) << dinheiro(e.totais.value(indiceAliquota(it.key(), it->iss)));
        e.reducaoZ(quando.date());
        e.grandeTotal = gt;
        e.outros.insert(chaveZ(e.CRZ), juntar(d));
        e.outros.insert(chaveZ(e.CRZ, "ICMS"), juntar(icms));
        e.outros.insert(chaveZ(e.CRZ, "ISS"), juntar(iss));
        e.outros.insert(chaveOutros("UltimaZ"), quando.toString(Qt::ISODate));
        e.outros.insert(chaveOutros("UltimoDocumento"), QStringLiteral("2"));
        e.outros.insert(chaveOutros("ZRestantes"),
                        QString::number(e.outros.value(chaveOutros("ZRestantes"), QStringLiteral("1500")).toInt() - 1));
        // The day's figures start again, and the last receipt and its linked ones can no longer be
        // cancelled.
        for (const char* dia : {"Troco", "CancelamentosOPNF", "DescontosOPNF", "AcrescimosOPNF", "TotalOPNF",
                                "Movimento", "COOInicial", "UltimoCupom", "UltimoCupom.Total", "CCDAbertos"})
            e.outros.remove(chaveOutros(dia));
        for (auto& f : e.formasPagamento)
            f.total = plat::Decimal();
        for (auto& n : e.naoFiscais)
            n.total = plat::Decimal();
        RespostaEpson r;
        r.longo = true;
        return r;
    });
    // The data of the Z reduction of a CRZ: the day's figures, then (rate, total) pairs of the ICMS
    // rates, or of the ISSQN ones for /0001.
    tratarComando(QStringLiteral("090D"), [](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        const std::optional<int> crz = inteiro(c.param(0));
        if (!crz || !e.outros.contains(chaveZ(*crz)))
            return RecusaEpson(0x0914);
        RespostaEpson r;
        r.dados = partes(e.outros.value(chaveZ(*crz))) + partes(e.outros.value(chaveZ(*crz, c.extensao == 1 ? "ISS" : "ICMS")));
        return r;
    });

    // The fiscal memory read by reductions or by dates (extension bit 0), printed or returned
    // through the port (bit 3) in blocks (bit 2: the next one), each block's last field "S" while
    // more follow. Parameters: first and last CRZ, first and last date.
    tratarComando(QStringLiteral("0910"), [this](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaEpson(0x0101);
        const bool porData = c.extensao & 0x1, proximo = c.extensao & 0x4, pelaPorta = c.extensao & 0x8;
        RespostaEpson r;
        r.longo = true;
        if (!proximo) {
            QList<QByteArray> linhas{"LEITURA DA MEMORIA FISCAL"};
            if (porData) {
                const QDate de = QDate::fromString(QString::fromLatin1(c.param(2)), QStringLiteral("ddMMyyyy"));
                const QDate ate = QDate::fromString(QString::fromLatin1(c.param(3)), QStringLiteral("ddMMyyyy"));
                if (!de.isValid() || !ate.isValid() || de > ate)
                    return RecusaEpson(0x0915);
                linhas << "PERIODO: " + de.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + " A " +
                              ate.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
                for (int z = 1; z <= e.CRZ; ++z) {
                    const QList<QByteArray> d = partes(e.outros.value(chaveZ(z)));
                    const QDate dia = QDate::fromString(QString::fromLatin1(d.value(22)), QStringLiteral("ddMMyyyy"));
                    if (dia.isValid() && dia >= de && dia <= ate)
                        linhas << linhaZ(d);
                }
            } else {
                const std::optional<int> de = inteiro(c.param(0)), ate = inteiro(c.param(1));
                if (!de || !ate || *de < 1 || *de > *ate)
                    return RecusaEpson(0x0914);
                linhas << "CRZ: " + numero(*de) + " A " + numero(*ate);
                for (int z = *de; z <= qMin(*ate, e.CRZ); ++z) {
                    const QList<QByteArray> d = partes(e.outros.value(chaveZ(z)));
                    if (!d.isEmpty())
                        linhas << linhaZ(d);
                }
            }
            m_leitura = linhas;
            m_proximaLinha = 0;
            if (!pelaPorta) {
                novoDocumento(e);
                ++e.GNF;
                e.outros.insert(chaveOutros("UltimoDocumento"), QStringLiteral("5"));
                return r;
            }
        } else if (m_proximaLinha >= m_leitura.size()) {
            return RecusaEpson(0x080A);
        }
        const QList<QByteArray> bloco = m_leitura.mid(m_proximaLinha, LinhasPorBloco);
        m_proximaLinha += bloco.size();
        r.dados = bloco;
        r.dados << sn(m_proximaLinha < m_leitura.size());
        return r;
    });
}

// --- the cheque ------------------------------------------------------------------------------------

namespace {

// The status polls (0001) a cheque's print or a CMC7 reading lasts.
constexpr int PollsCheque = 2;

}  // namespace

void EmuladorEpson::inserirCheque(bool inserido)
{
    std::lock_guard trava(m_mutex);
    if (inserido)
        estado().outros.insert(chaveOutros("Cheque"), QStringLiteral("pronto"));
    else
        estado().outros.remove(chaveOutros("Cheque"));
}

void EmuladorEpson::instalarCheque()
{
    // Each status poll moves a cheque's print and a CMC7 reading on, unless the cheque never comes.
    tratarComando(QStringLiteral("0001"), [this](const PedidoEpson&, EstadoFiscalEmulado& e) {
        const QString cheque = e.outros.value(chaveOutros("Cheque"));
        const qsizetype doisPontos = cheque.indexOf(QLatin1Char(':'));
        if (doisPontos > 0 && !m_chequeNunca) {
            const int resta = cheque.mid(doisPontos + 1).toInt() - 1;
            const QString fase = cheque.left(doisPontos);
            if (resta > 0)
                e.outros.insert(chaveOutros("Cheque"), fase + QLatin1Char(':') + QString::number(resta));
            else if (fase == QLatin1String("cmc7"))
                e.outros.insert(chaveOutros("Cheque"), QStringLiteral("lido"));
            else
                e.outros.remove(chaveOutros("Cheque"));
        }
        return RespostaEpson();
    });
    auto semCheque = [this]() { return !identidade.cheque; };
    // The positions of the value line and of the payee, city and date lines: "01" and the numbers.
    auto posicoes = [semCheque](int quantas) {
        return [semCheque, quantas](const PedidoEpson& c, EstadoFiscalEmulado&) {
            if (semCheque())
                return RecusaEpson(0x0307);
            if (c.params.size() != quantas + 1 || c.param(0) != "01")
                return RecusaEpson(0x0204);
            for (const QByteArray& p : c.params)
                if (!inteiro(p))
                    return RecusaEpson(0x0208);
            return RespostaEpson();
        };
    };
    tratarComando(QStringLiteral("EE18"), posicoes(6));
    tratarComando(QStringLiteral("EE1A"), posicoes(9));
    // The print: "01", the value, payee, city, observation, (empty), date. With no cheque in the
    // slot it waits for one (printer bit 9, fiscal bits 5 and 6) — for good when none ever comes.
    tratarComando(QStringLiteral("EE10"), [this, semCheque](const PedidoEpson& c, EstadoFiscalEmulado& e) {
        if (semCheque())
            return RecusaEpson(0x0307);
        if (c.params.size() != 7 || !inteiro(c.param(1)))
            return RecusaEpson(0x0204);
        e.outros.insert(chaveOutros("Cheque"),
                        m_chequeNunca ? QStringLiteral("aguardando") : QStringLiteral("imprimindo:%1").arg(PollsCheque));
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("EE12"), [semCheque](const PedidoEpson&, EstadoFiscalEmulado& e) {
        if (semCheque())
            return RecusaEpson(0x0307);
        e.outros.remove(chaveOutros("Cheque"));
        return RespostaEpson();
    });
    // CMC7: the reading started (1, "N", "N"), its line, its end.
    tratarComando(QStringLiteral("0721"), [this](const PedidoEpson&, EstadoFiscalEmulado& e) {
        if (!identidade.cmc7)
            return RecusaEpson(0x0307);
        e.outros.insert(chaveOutros("Cheque"), QStringLiteral("cmc7:%1").arg(PollsCheque));
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0724"), [this](const PedidoEpson&, EstadoFiscalEmulado& e) {
        if (e.outros.value(chaveOutros("Cheque")) != QLatin1String("lido"))
            return RecusaEpson(0x030B);
        RespostaEpson r;
        r.dados = {identidade.linhaCMC7};
        return r;
    });
    tratarComando(QStringLiteral("0722"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        e.outros.remove(chaveOutros("Cheque"));
        return RespostaEpson();
    });
}

}  // namespace ecfteste
