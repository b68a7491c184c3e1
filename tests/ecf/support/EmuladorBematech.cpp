#include "EmuladorBematech.h"

#include <chrono>

namespace ecfteste {

namespace {

constexpr char STX = 2, ETX = 3, ACK = 6, NAK = 21, ESC = 27, FS = 28;
// The longest command the printer takes (a report block of 620 characters and its code, with room).
constexpr int MaiorComando = 2048;
// A frame left half-sent longer than this is forgotten.
constexpr int EsperaQuadroMs = 300;

qint64 relogioMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

unsigned soma(const QByteArray& b)
{
    unsigned s = 0;
    for (const char c : b)
        s += static_cast<unsigned char>(c);
    return s;
}

}  // namespace

RespostaBematech RecusaBematech(quint8 st1, quint8 st2, quint16 st3)
{
    RespostaBematech r;
    r.st1 = st1;
    r.st2 = st2;
    r.st3 = st3;
    return r;
}

plat::Decimal EmuladorBematech::Cupom::total() const
{
    plat::Decimal t = ajusteSubtotal;
    for (const Item& i : itens)
        t += i.liquido();
    return t;
}

EmuladorBematech::EmuladorBematech(int numeroCOM, Protocolo protocolo, const QString& arquivoEstado)
    : EmuladorECF(numeroCOM, arquivoEstado), m_protocolo(protocolo)
{
    instalarProtocolo();
    instalarCupom();
    instalarTabelas();
    iniciar();
}

EmuladorBematech::~EmuladorBematech()
{
    parar();
}

void EmuladorBematech::tratarComando(const QByteArray& codigo, Tratador tratador, int bytesResposta)
{
    std::lock_guard trava(m_mutex);
    m_tratadores[codigo] = {std::move(tratador), bytesResposta};
}

void EmuladorBematech::tratarComando(quint8 codigo, Tratador tratador, int bytesResposta)
{
    tratarComando(QByteArray(1, char(codigo)), std::move(tratador), bytesResposta);
}

void EmuladorBematech::falharComando(const QByteArray& codigo, const FalhaBematech& falha, int ocorrencia, int vezes)
{
    std::lock_guard trava(m_mutex);
    m_roteiro.push_back({codigo, falha, qMax(0, ocorrencia - 1), qMax(1, vezes)});
}

void EmuladorBematech::falharComando(quint8 codigo, const FalhaBematech& falha, int ocorrencia, int vezes)
{
    falharComando(QByteArray(1, char(codigo)), falha, ocorrencia, vezes);
}

void EmuladorBematech::impressaoLonga(int ms)
{
    std::lock_guard trava(m_mutex);
    m_impressaoMs = ms;
}

QList<QByteArray> EmuladorBematech::quadros() const
{
    std::lock_guard trava(m_mutex);
    return m_quadros;
}

QList<QByteArray> EmuladorBematech::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

void EmuladorBematech::limparQuadros()
{
    std::lock_guard trava(m_mutex);
    m_quadros.clear();
    m_comandos.clear();
}

void EmuladorBematech::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    const qint64 agora = relogioMs();
    // What a sender gave up on long ago is no part of what comes now.
    if (!m_pendente.isEmpty() && agora - m_ultimoByte > EsperaQuadroMs)
        m_pendente.clear();
    m_ultimoByte = agora;
    m_pendente += bytes;
    for (;;) {
        const qsizetype inicio = m_pendente.indexOf(STX);
        if (inicio < 0) {
            m_pendente.clear();
            return;
        }
        m_pendente.remove(0, inicio);
        if (m_pendente.size() < 3)
            return;
        const int n = static_cast<unsigned char>(m_pendente.at(1)) + 256 * static_cast<unsigned char>(m_pendente.at(2));
        if (n < 3 || n > MaiorComando + 2) {
            m_quadros << m_pendente;
            m_pendente.clear();
            responder(QByteArray(1, NAK));
            return;
        }
        if (m_pendente.size() < 3 + n)
            return;
        const QByteArray quadro = m_pendente.left(3 + n);
        m_pendente.remove(0, 3 + n);
        atenderQuadro(quadro);
    }
}

void EmuladorBematech::atenderQuadro(const QByteArray& quadro)
{
    m_quadros << quadro;
    const qsizetype n = quadro.size() - 3;
    const QByteArray comando = quadro.mid(3, n - 2);
    const unsigned s = soma(comando);
    const bool somaCerta = static_cast<unsigned char>(quadro.at(3 + n - 2)) == (s & 0xFF) &&
                           static_cast<unsigned char>(quadro.at(3 + n - 1)) == ((s >> 8) & 0xFF);
    const char prefixo = comando.at(0);
    // An old printer does not know the FS prefix at all.
    if (!somaCerta || (prefixo == FS && !mfd())) {
        responder(QByteArray(1, NAK));
        return;
    }
    m_comandos << comando;
    const QByteArray semPrefixo = comando.mid(1);
    const std::optional<FalhaBematech> falha = falhaPara(semPrefixo);
    if (falha && falha->tipo == FalhaBematech::Tipo::Silencio)
        return;
    if (falha && falha->tipo == FalhaBematech::Tipo::NAK) {
        responder(QByteArray(1, NAK));
        return;
    }
    if (falha && falha->tipo == FalhaBematech::Tipo::ACK) {
        responder(QByteArray(1, char(falha->ack)));
        return;
    }
    if (prefixo != ESC && prefixo != FS) {
        responder(QByteArray(1, ACK) + montarResposta(RecusaBematech(0x08, 0, 141), 0, false));
        return;
    }
    const bool statusPedido = semPrefixo == QByteArray(1, '\x13');
    const QByteArray resposta = executar(semPrefixo, prefixo == FS, falha);
    const qint64 agora = relogioMs();
    if (statusPedido && agora < m_fimImpressao) {
        const qint64 resta = m_fimImpressao - agora;
        if (resta > 1500) {
            responder(QByteArray(1, ACK));
            return;
        }
        // The ACK now, the status bytes when the print ends.
        pausarApos(1, int(resta));
    } else if (!statusPedido && m_impressaoMs > 0) {
        m_fimImpressao = agora + m_impressaoMs;
        m_impressaoMs = 0;
    }
    responder(QByteArray(1, ACK) + resposta);
}

// Every scripted fault counts the frames of its own command; the first one due applies.
std::optional<FalhaBematech> EmuladorBematech::falhaPara(const QByteArray& comando)
{
    std::optional<FalhaBematech> f;
    for (auto it = m_roteiro.begin(); it != m_roteiro.end();) {
        if (!comando.startsWith(it->codigo)) {
            ++it;
        } else if (it->pular > 0) {
            --it->pular;
            ++it;
        } else if (!f) {
            f = it->falha;
            it = --it->vezes == 0 ? m_roteiro.erase(it) : it + 1;
        } else {
            ++it;
        }
    }
    return f;
}

std::map<QByteArray, EmuladorBematech::Entrada>::const_iterator EmuladorBematech::achar(const QByteArray& comando) const
{
    auto melhor = m_tratadores.cend();
    for (auto it = m_tratadores.cbegin(); it != m_tratadores.cend(); ++it)
        if (!it->first.isEmpty() && comando.startsWith(it->first) &&
            (melhor == m_tratadores.cend() || it->first.size() > melhor->first.size()))
            melhor = it;
    return melhor;
}

QByteArray EmuladorBematech::executar(const QByteArray& comando, bool comST3, const std::optional<FalhaBematech>& falha)
{
    m_comST3 = comST3;
    const auto it = achar(comando);
    if (it == m_tratadores.cend())
        return montarResposta(comandoInexistente(), 0, comST3);
    const QByteArray parametros = comando.mid(it->first.size());
    const bool registro = it->first == QByteArray("#");
    const int bytes = registro && parametros.size() == 1 ? tamanhoRegistrador(static_cast<unsigned char>(parametros.at(0)))
                                                          : it->second.bytes;
    const bool falhaStatus = falha && falha->tipo == FalhaBematech::Tipo::Status;
    RespostaBematech r;
    if (!falhaStatus || falha->executa) {
        r = it->second.tratador(parametros, estado());
        if (!registro && comando != QByteArray(1, '\x13'))
            gravarEstado();
    }
    if (falhaStatus) {
        r.st1 |= falha->st1;
        r.st2 |= falha->st2;
        if (falha->st3)
            r.st3 = falha->st3;
    }
    // A refused command sends no data of its own.
    if (r.recusada())
        r.dados.clear();
    return montarResposta(r, bytes, comST3);
}

QByteArray EmuladorBematech::montarResposta(const RespostaBematech& r, int bytes, bool comST3) const
{
    QByteArray status;
    status.append(char(r.st1));
    status.append(char(r.st2));
    if (comST3) {
        status.append(char(r.st3 & 0xFF));
        status.append(char(r.st3 >> 8));
    }
    if (bytes < 0)
        return r.recusada() ? status : status + r.dados + ETX;
    QByteArray dados = r.dados.left(bytes);
    dados.append(QByteArray(bytes - dados.size(), '\0'));
    return dados + status;
}

// --- the fields of the wire -----------------------------------------------------------------------

QByteArray EmuladorBematech::bcd(const QByteArray& digitos, int bytes)
{
    QByteArray d = digitos.right(2 * bytes).rightJustified(2 * bytes, '0');
    QByteArray r(bytes, '\0');
    for (int i = 0; i < bytes; ++i) {
        const int alto = d.at(2 * i) - '0', baixo = d.at(2 * i + 1) - '0';
        r[i] = char(((alto & 0x0F) << 4) | (baixo & 0x0F));
    }
    return r;
}

QByteArray EmuladorBematech::digitosBCD(const QByteArray& b)
{
    QByteArray r;
    for (const char c : b) {
        const unsigned char u = static_cast<unsigned char>(c);
        r.append(char('0' + (u >> 4)));
        r.append(char('0' + (u & 0x0F)));
    }
    return r;
}

QByteArray EmuladorBematech::zn(qint64 x, int n)
{
    return QByteArray::number(qAbs(x)).right(n).rightJustified(n, '0');
}

QByteArray EmuladorBematech::zn(const plat::Decimal& v, int casas, int n)
{
    const plat::Decimal r = v.arredondado(casas);
    return QByteArray::number(qAbs(static_cast<qint64>(r.mantissa()))).right(n).rightJustified(n, '0');
}

QByteArray EmuladorBematech::pn(const QByteArray& t, int n)
{
    return t.left(n).leftJustified(n, ' ');
}

plat::Decimal EmuladorBematech::valor(const QByteArray& digitos, int casas)
{
    bool ok = false;
    const qint64 v = digitos.toLongLong(&ok);
    if (!ok || digitos.isEmpty() || digitos.contains('-') || digitos.contains('+') || digitos.contains(' '))
        return plat::Decimal();
    return plat::Decimal::deMantissa(v, casas);
}

int EmuladorBematech::tamanhoRegistrador(int n)
{
    switch (n) {
    case 0: return 15;
    case 2: return 33;
    case 3: case 68: return 9;
    case 4: case 5: case 22: case 30: case 66: case 77: case 78: case 79: case 80: case 81: case 82: return 7;
    case 6: case 7: case 27: case 31: case 41: case 54: case 55: case 56: case 67: case 253: return 3;
    case 13: return 186;
    case 16: case 29: case 70: return 2;
    case 17: case 20: case 21: case 28: case 65: case 74: case 75: case 76: case 254: return 1;
    case 23: case 26: case 64: case 72: return 6;
    case 24: case 73: return 18;
    case 25: return 171;
    case 32: return 1925;
    case 33: return 1550;
    case 34: return 600;
    case 40: case 42: case 43: case 44: case 58: return 20;
    case 47: return 60;
    case 48: case 51: return 570;
    case 49: return 620;
    case 50: return 780;
    case 60: return 42;
    case 61: return 6;
    case 62: case 63: return 10;
    default: return 2;
    }
}

namespace {

QByteArray dataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("ddMMyyHHmmss")).toLatin1();
}

}  // namespace

QByteArray EmuladorBematech::registrador(int n) const
{
    const EstadoFiscalEmulado& e = const_cast<EmuladorBematech*>(this)->estado();
    const Identidade& id = identidade;
    const int tam = tamanhoRegistrador(n);
    auto b = [tam](const QByteArray& digitos) { return bcd(digitos, tam); };
    auto dinheiro = [&b, tam](const plat::Decimal& v) { return b(zn(v, 2, 2 * tam)); };
    const bool aberto = e.estado == estVenda || e.estado == estPagamento;
    switch (n) {
    case 0: return pn(id.numSerie, tam);
    case 1: return b(id.versao);
    case 2: return pn(pn(id.cnpj, 18) + id.ie, tam);
    case 3: return dinheiro(e.grandeTotal + e.vendaBruta);
    case 4: return dinheiro(e.cancelamentos);
    case 5: return dinheiro(e.descontos);
    case 30: return dinheiro(e.acrescimos);
    case 6: return b(zn(e.COO, 6));
    case 7: return b(zn(e.GNF, 6));
    case 9: return b(zn(e.CRZ, 4));
    case 10: return b(zn(e.CRO, 4));
    case 11: return b(zn(id.usuario, 4));
    case 12: return b(zn(aberto ? m_cupom.itens.size() : 0, 4));
    case 13: return pn(id.cliche, tam);
    case 14: return b(zn(id.numECF, 4));
    case 15: return b(zn(id.numLoja, 4));
    case 16: return "R$";
    case 17: {
        int flags = 0;
        if (aberto)
            flags |= 0x01;
        if (e.estado == estPagamento)
            flags |= 0x02;
        if (e.outros.value(QStringLiteral("Bematech.HorarioVerao")) == QLatin1String("1"))
            flags |= 0x04;
        if (e.diaUltimaZ.isValid() && e.diaUltimaZ == e.agora().date() && !e.diaMovimento.isValid())
            flags |= 0x08;
        return QByteArray(1, char(flags));
    }
    case 22: return dinheiro(aberto ? m_cupom.pago : plat::Decimal());
    case 23: return b(dataHora(e.agora()));
    case 26: {
        const QString ultima = e.outros.value(QStringLiteral("Bematech.UltimaZ.DataHora"));
        const QDateTime d = QDateTime::fromString(ultima, Qt::ISODate);
        return b(d.isValid() ? dataHora(d) : QByteArray("000000000000"));
    }
    case 27: return b(e.diaMovimento.isValid() ? e.diaMovimento.toString(QStringLiteral("ddMMyy")).toLatin1() : "000000");
    case 28: return QByteArray(1, char(e.outros.value(QStringLiteral("Bematech.Arredonda"), QStringLiteral("1")) == QLatin1String("1")));
    case 29: {
        QByteArray flags(2, '\0');
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
            if (it->iss && it.key() >= 1 && it.key() <= 16) {
                const int i = it.key();
                if (i <= 8)
                    flags[0] = char(flags.at(0) | (1 << (8 - i)));
                else
                    flags[1] = char(flags.at(1) | (1 << (16 - i)));
            }
        return flags;
    }
    case 32: {
        // 50 descriptions from byte 2, their totals (4 decimals) from byte 834.
        QByteArray r(tam, '\0');
        for (int i = 1; i <= 50; ++i) {
            const auto f = e.formasPagamento.constFind(i);
            r.replace(16 * i - 15, 16, pn(f != e.formasPagamento.constEnd() ? f->descricao.toLatin1() : QByteArray(), 16));
            if (f != e.formasPagamento.constEnd())
                r.replace(10 * i + 823, 10, bcd(zn(f->total, 4, 20), 10));
        }
        return r;
    }
    case 33: {
        QByteArray r;
        for (int i = 1; i <= 50; ++i) {
            const auto c = e.naoFiscais.constFind(i);
            const bool tem = c != e.naoFiscais.constEnd();
            r += bcd(zn(tem ? c->contador : 0, 4), 2) + bcd(zn(tem ? c->total : plat::Decimal(), 4, 20), 10) +
                 pn(tem ? c->descricao.toLatin1() : QByteArray(), 19);
        }
        return r;
    }
    case 40: case 58: return pn(id.numSerie, tam);
    case 41: return b(id.versaoMFD);
    case 42: return pn(id.cnpj, tam);
    case 43: return pn(id.ie, tam);
    case 44: return pn(id.im, tam);
    case 47: {
        QByteArray d(2 * tam, '0');
        d.replace(112, 4, zn(e.outros.value(QStringLiteral("Bematech.ContadorSangria")).toInt(), 4));
        d.replace(116, 4, zn(e.outros.value(QStringLiteral("Bematech.ContadorSuprimento")).toInt(), 4));
        return b(d);
    }
    case 49: {
        QByteArray r(tam, '\0');
        for (int i = 1; i <= 20; ++i) {
            const auto f = e.formasPagamento.constFind(i);
            const bool tem = f != e.formasPagamento.constEnd();
            r.replace(16 * i - 16, 16, pn(tem ? f->descricao.toLatin1() : QByteArray(), 16));
            r.replace(7 * i + 313, 7, bcd(zn(tem ? f->total : plat::Decimal(), 2, 14), 7));
            r[599 + i] = tem && f->vinculado ? 'U' : ' ';
        }
        return r;
    }
    case 51: {
        QByteArray r;
        for (int i = 1; i <= 30; ++i) {
            const auto g = e.relatorios.constFind(i);
            const bool tem = g != e.relatorios.constEnd();
            r += bcd(zn(tem ? g->contador : 0, 4), 2) + pn(tem ? g->descricao.toLatin1() : QByteArray(), 17);
        }
        return r;
    }
    case 54: return b(zn(e.outros.value(QStringLiteral("Bematech.GRG")).toInt(), 6));
    case 55: return b(zn(e.CCF, 6));
    case 60: return pn(pn("BEMATECH", 15) + pn(id.subModelo, 20), tam);
    case 65: {
        int flags = 0;
        if (e.estado == estNaoFiscal)
            flags |= 0x01;
        if (e.estado == estRelatorio)
            flags |= e.outros.value(QStringLiteral("Bematech.Vinculado")) == QLatin1String("1") ? 0x04 : 0x02;
        return QByteArray(1, char(flags));
    }
    case 66: return dinheiro(aberto ? m_cupom.total() : plat::Decimal());
    case 72: {
        const int cooZ = e.outros.value(QStringLiteral("Bematech.UltimaZ.COO")).toInt();
        return b(zn(0, 6) + zn(cooZ > 0 ? cooZ - 1 : 0, 6));
    }
    default: return QByteArray(tam, '\0');
    }
}

// --- the status request and the information registers --------------------------------------------

void EmuladorBematech::instalarProtocolo()
{
    tratarComando(0x13, [](const QByteArray&, EstadoFiscalEmulado& e) {
        RespostaBematech r;
        if (e.estado == estVenda || e.estado == estPagamento)
            r.st1 = 0x02;
        return r;
    });
    tratarComando('#', [this](const QByteArray& p, EstadoFiscalEmulado&) {
        if (p.size() != 1)
            return parametrosInvalidos();
        const int numero = static_cast<unsigned char>(p.at(0));
        // The old printers know none of the detail memory's registers.
        if (!mfd() && numero >= 40 && numero < 253)
            return tipoInvalido();
        RespostaBematech r;
        r.dados = registrador(numero);
        return r;
    });
}

void EmuladorBematech::instalarCupom()
{
}

void EmuladorBematech::instalarTabelas()
{
}

}  // namespace ecfteste
