// The ESC/ECF protocol: the command frame, the reply, the serial transport and the error table.
#include "VOZaECFEscECF.h"

#include "VOZaECFDaruma.h"
#include "VOZaECFEpson.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaInformacoes.h>

#include <QScopeGuard>

#include <array>
#include <vector>

namespace escecf {

constexpr char SOH = 0x01;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char DC1 = 0x11;
constexpr char NAK = 0x15;
constexpr char SYN = 0x16;
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;

// The parameter block never carries more than this; longer texts go in several commands.
constexpr int TamanhoMaximoBRC = 512;

quint8 Byte(const QByteArray& b, int i)
{
    return quint8(b.at(i));
}

quint8 Soma(const QByteArray& b, int de, int ate)
{
    quint32 s = 0;
    for (int i = de; i <= ate; ++i)
        s += Byte(b, i);
    return quint8(s & 0xFF);
}

int HexDigito(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace escecf

using namespace escecf;

// --- the command ------------------------------------------------------------------------------------

void TVOZaECFEscECFComando::SetCMD(quint8 Value)
{
    fsCMD = Value;
    fsEXT = 0;
    fsTimeOut = 0;
    fsParams.clear();
}

QByteArray TVOZaECFEscECFComando::Escapar(const QByteArray& Texto)
{
    QByteArray r;
    r.reserve(Texto.size());
    for (const char c : Texto) {
        const quint8 b = quint8(c);
        // The backslash goes escaped too, so only the driver's own escapes turn back into bytes.
        if (b < 32 || b > 127 || c == '\\')
            r += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            r += c;
    }
    return r;
}

QByteArray TVOZaECFEscECFComando::Desescapar(const QByteArray& Texto)
{
    QByteArray r;
    r.reserve(Texto.size());
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        if (Texto.at(i) == '\\' && i + 3 < Texto.size() && Texto.at(i + 1) == 'x') {
            const int a = HexDigito(Texto.at(i + 2)), b = HexDigito(Texto.at(i + 3));
            if (a >= 0 && b >= 0) {
                r += char(a * 16 + b);
                i += 3;
                continue;
            }
        }
        r += Texto.at(i);
    }
    return r;
}

void TVOZaECFEscECFComando::AddParamString(const QByteArray& AString)
{
    QByteArray t = AString;
    // The printer splits the block on "|": inside a text it would cut the field in two.
    t.replace('|', '/');
    t = Escapar(t);
    while (t.endsWith(' '))
        t.chop(1);
    fsParams.append(t);
}

void TVOZaECFEscECFComando::AddParamInteger(qint64 AInteger)
{
    fsParams.append(QByteArray::number(AInteger));
}

void TVOZaECFEscECFComando::AddParamDouble(const plat::Decimal& ADouble, int Decimais)
{
    plat::Decimal v = ADouble;
    for (int i = 0; i < Decimais; ++i)
        v *= plat::Decimal(10);
    v = v.arredondado(9, plat::Decimal::Arredondamento::MeioParaCima)
            .arredondado(0, plat::Decimal::Arredondamento::Truncar);
    fsParams.append(QByteArray::number(v.parteInteira()));
}

void TVOZaECFEscECFComando::AddParamDateTime(const QDateTime& ADateTime, char Tipo, const QByteArray& FlagHV)
{
    QString formato;
    if (Tipo == 'D')
        formato = QStringLiteral("ddMMyyyy");
    else if (Tipo == 'H' || Tipo == 'T')
        formato = QStringLiteral("HHmmss");
    else
        formato = QStringLiteral("ddMMyyyyHHmmss");
    fsParams.append(Escapar(ADateTime.toString(formato).toLatin1() + FlagHV));
}

QByteArray TVOZaECFEscECFComando::Param(int Indice) const
{
    return Desescapar(fsParams.value(Indice));
}

QByteArray TVOZaECFEscECFComando::Comando() const
{
    if (fsCMD == 255 && fsEXT == 0)
        throw EVOZaECFErro(QStringLiteral("Para comandos 255, EXT deve ser especificado"));
    QByteArray brc;
    for (const QByteArray& p : fsParams)
        brc += Desescapar(p) + '|';
    brc.truncate(TamanhoMaximoBRC);
    QByteArray f;
    f += SOH;
    f += char(fsSEQ);
    f += char(fsCMD);
    f += char(fsEXT);
    f += char(brc.size() & 0xFF);
    f += char((brc.size() >> 8) & 0xFF);
    f += brc;
    f += char(Soma(f, 1, int(f.size()) - 1));
    return f;
}

QByteArray TVOZaECFEscECFComando::LinhaDLL() const
{
    QByteArray l = QByteArray::number(fsCMD, 16).rightJustified(2, '0').toUpper() + '|';
    for (const QByteArray& p : fsParams)
        l += Desescapar(p) + '|';
    l.replace(QByteArray(1, '\0'), "[NULL]");
    return l;
}

void TVOZaECFEscECFComando::SetComandoTexto(const QByteArray& ACmd)
{
    if (ACmd.size() < 7)
        throw EVOZaECFErro(QStringLiteral("Comando EscECF inválido"));
    const quint8 cmd = Byte(ACmd, 0), ext = Byte(ACmd, 1);
    if (cmd == 255 && ext == 0)
        throw EVOZaECFErro(QStringLiteral("Erro ! CMD = 255 e EXT = 0"));
    if (cmd != 255 && ext != 0)
        throw EVOZaECFErro(QStringLiteral("Erro ! EXT deve ser 0 quando comando <> 255"));
    SetCMD(cmd);
    fsEXT = ext;
    QByteArray resto = ACmd.mid(2);
    if (resto.endsWith(LF))
        resto.chop(1);
    for (QByteArray linha : resto.split(LF)) {
        if (linha.endsWith(CR))
            linha.chop(1);
        AddParamString(linha);
    }
}

// --- the reply --------------------------------------------------------------------------------------

void TVOZaECFEscECFRET::SetRET(const QByteArray& Value)
{
    if (Value == fsRET)
        return;
    if (Value.size() < 4)
        throw EVOZaECFErro(QStringLiteral("RET deve ter tamanho de 4 bytes"));
    fsRET = Value.left(4);
    SetBytes(Byte(Value, 0), Byte(Value, 1), Byte(Value, 2), Byte(Value, 3));
}

void TVOZaECFEscECFRET::SetBytes(quint8 AECF, quint8 AFisco, quint8 ASPR, quint8 AFabricante)
{
    fsECF = AECF;
    fsFisco = AFisco;
    fsSPR = ASPR;
    fsFabricante = AFabricante;
    fsRET = QByteArray(1, char(AECF)) + char(AFisco) + char(ASPR) + char(AFabricante);
}

void TVOZaECFEscECFRET::Clear()
{
    fsECF = fsFisco = fsSPR = fsFabricante = 0;
    fsRET.clear();
}

void TVOZaECFEscECFResposta::Clear(bool ClearParams)
{
    if (ClearParams)
        fsParams.clear();
    fsResposta.clear();
    fsRET.Clear();
    fsSEQ = 5;
    fsCMD = fsEXT = fsCAT = fsCHK = 0;
    fsTBR = 0;
    fsBRS.clear();
}

void TVOZaECFEscECFResposta::SetBRS(const QByteArray& Value)
{
    fsBRS = Value;
    fsTBR = int(Value.size());
}

void TVOZaECFEscECFResposta::SepararCampos(const QByteArray& BRS, QList<QByteArray>& Campos)
{
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype fim = BRS.indexOf('|', inicio);
        if (fim < 0)
            break;
        Campos.append(BRS.mid(inicio, fim - inicio));
        inicio = fim + 1;
    }
    if (inicio < BRS.size())
        Campos.append(BRS.mid(inicio));
}

void TVOZaECFEscECFResposta::SetResposta(const QByteArray& Value)
{
    Clear(false);
    if (Value.isEmpty())
        return;
    if (Value.size() == 6 || Value.at(0) == DC1 || Value.at(0) == NAK) {
        fsResposta = Value;
        fsCAT = Value.size() > 1 ? Byte(Value, 1) : 0;
        fsRET.SetRET(Value.mid(2, 4));
        return;
    }
    const auto curta = [](qsizetype n) {
        return EVOZaECFSemResposta(QStringLiteral("Tamanho de Resposta muito curto: %1 bytes").arg(n));
    };
    if (Value.size() < 12)
        throw curta(Value.size());
    const int tbr = Byte(Value, 9) | (Byte(Value, 10) << 8);
    // A length that claims more than came is a reply cut short, not a reply to read past its end.
    if (Value.size() < tbr + 12)
        throw curta(Value.size());
    fsResposta = Value;
    fsSEQ = Byte(Value, 1);
    fsCMD = Byte(Value, 2);
    fsEXT = Byte(Value, 3);
    fsCAT = Byte(Value, 4);
    fsRET.SetRET(Value.mid(5, 4));
    fsTBR = tbr;
    fsBRS = Value.mid(11, tbr);
    fsCHK = Byte(Value, tbr + 11);
    const quint8 soma = Soma(Value, 1, tbr + 10);
    if (soma != fsCHK)
        throw EVOZaECFSemResposta(QStringLiteral("Erro CHK Resposta. Calculado:%1 Recebido:%2").arg(soma).arg(fsCHK));
    SepararCampos(fsBRS, fsParams);
}

// --- the serial transport ---------------------------------------------------------------------------

TVOZaECFEscECFProtocolo::TVOZaECFEscECFProtocolo(TVOZaECFEscECF* AECFEscECF) : fpECFEscECF(AECFEscECF) {}

void TVOZaECFEscECFProtocolo::Ativar()
{
    TVOZaECFEscECF* e = fpECFEscECF;
    TVOZaDevice* d = e->fpDevice;
    if (!d->IsSerialPort())
        throw EVOZaECFErro(QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")
                               .arg(e->ModeloStr()));
    e->AtivarBase();
    // A printer off line with the handshake set may only lack the modem lines the cable does not carry.
    if (!e->EmLinha(e->TimeOut())) {
        if (d->HandShake() != hsDTR_DSR)
            d->SetHandShake(hsDTR_DSR);
        if (!e->EmLinha(e->TimeOut()) && d->HandShake() != hsNenhum)
            d->SetHandShake(hsNenhum);
    }
    fsSincronizou = false;
    fsTentativasSincronizacao = 0;
    fsTimeOutStatus = QDateTime();
    e->RespostasComando()->Clear();
    Sincronizar();
}

void TVOZaECFEscECFProtocolo::Desativar()
{
    fpECFEscECF->DesativarBase();
}

void TVOZaECFEscECFProtocolo::Sincronizar()
{
    TVOZaECFEscECF* e = fpECFEscECF;
    fsFalhas = 0;
    while (!fsSincronizou && fsFalhas <= 5) {
        e->GravaLog(QByteArray("    Sincronismo TX -> ") + SYN, true);
        e->SerialSendByte(quint8(SYN));
        QByteArray r;
        try {
            r = e->SerialRecvBufferStr(2, 2000);
        } catch (const std::exception&) {
        }
        e->GravaLog("    Sincronismo RX <- " + r, true);
        if (r.size() == 2 && r.at(0) == SYN) {
            e->fsEscECFComando->SetSEQ(quint8(Byte(r, 1) + 1));
            fsSincronizou = true;
        } else {
            ++fsFalhas;
            e->GravaLog("     Falha SYN: " + QByteArray::number(fsFalhas));
            e->SerialPurge();
            plat::Esperar(100);
        }
    }
}

void TVOZaECFEscECFProtocolo::PedirStatus(QByteArray& Retorno, QDateTime& TempoLimite)
{
    TVOZaECFEscECF* e = fpECFEscECF;
    const QByteArray pedido = QByteArray(1, ENQ) + char(fsSPR);
    e->GravaLog("         Status TX -> " + pedido, true);
    e->fpDevice->EnviaString(pedido);
    Retorno.clear();
    fsTimeOutStatus = plat::Agora().addMSecs(1000);
    TempoLimite = plat::Agora().addSecs(e->TimeOut());
}

QByteArray TVOZaECFEscECFProtocolo::EnviaComando_ECF(const QByteArray& ACmd)
{
    TVOZaECFEscECF* e = fpECFEscECF;
    TVOZaDevice* d = e->fpDevice;
    TVOZaECFEscECFComando* c = e->fsEscECFComando.get();
    TVOZaECFEscECFResposta* r = e->fsEscECFResposta.get();

    fsWAKCounter = 0;
    fsTimeOutStatus = QDateTime();
    const int timeOutAnterior = d->TimeOut();
    const auto fim = qScopeGuard([this, d, timeOutAnterior] {
        d->SetTimeOut(timeOutAnterior);
        fsTentativasSincronizacao = 0;
    });
    Sincronizar();
    if (!ACmd.isEmpty())
        c->SetComandoTexto(ACmd);
    r->Clear(true);
    const QByteArray quadro = c->Comando();
    if (fsTentativasSincronizacao > 0)
        e->GravaLog("         Status TX -> " + quadro, true);
    fsACK = false;
    fsFalhas = 0;
    fsSPR = 0;
    e->SetComandoEnviado({});
    e->SetRespostaComando({});

    d->SetTimeOut(qMax(timeOutAnterior, c->TimeOut()));
    if (d->Serial())
        d->Serial()->DeadlockTimeout = 2000;
    e->SerialPurge();
    do {
        e->SerialPurge();
        if (e->TransmitirComando(quadro))
            e->SetComandoEnviado(quadro);
    } while (e->ComandoEnviado().isEmpty());

    try {
        e->LerResposta();
    } catch (...) {
        // The printer may have taken the frame and only its reply be lost or damaged: the next
        // command asks for its sequence again rather than reuse one the printer may take for a
        // repetition of this one.
        fsSincronizou = false;
        throw;
    }

    e->GravaLog("            Resposta: SEQ:" + QByteArray::number(r->SEQ()) + " CMD:" + QByteArray::number(r->CMD()) +
                    " EXT:" + QByteArray::number(r->EXT()) + " CAT:" + QByteArray::number(r->CAT()) +
                    " RET:" + r->RET().RET() + " TBR:" + QByteArray::number(r->TBR()) + " BRS:\"" + r->BRS() +
                    "\" CHK:" + QByteArray::number(r->CHK()),
                true);
    c->SetSEQ(quint8(c->SEQ() + 1));

    QString erro;
    if (r->CAT() != 0) {
        try {
            erro = e->DescricaoErro();
        } catch (const std::exception& x) {
            erro = QStringLiteral("Resposta do ECF inválida\r\n") + QString::fromUtf8(x.what());
        }
    }
    if (!erro.isEmpty()) {
        const quint8 motivo = r->RET().ECF();
        const bool ressincronizar = fsTentativasSincronizacao < 5 && r->CAT() == 15 && motivo == 1;
        const bool darumaOcupada =
            fsTentativasSincronizacao < 5 && e->IsDaruma() && r->CAT() == 16 && motivo == 140;
        if (ressincronizar || darumaOcupada) {
            if (ressincronizar) {
                e->GravaLog("    Falha SYN - RX <- " + r->Resposta(), true);
            } else {
                e->GravaLog("    Daruma Erro:140 - RX <- " + r->Resposta(), true);
                plat::Esperar(200);
            }
            fsSincronizou = false;
            const int profundidade = fsTentativasSincronizacao + 1;
            fsTentativasSincronizacao = profundidade;
            // The inner exchange resets the depth when it ends; the outer one ends right after it.
            return EnviaComando_ECF(QByteArray());
        }
        TrataErro(erro);
        return {};
    }
    plat::Esperar(e->IntervaloAposComando());
    return {};
}

void TVOZaECFEscECFProtocolo::TrataErro(const QString& Erro)
{
    TVOZaECFEscECF* e = fpECFEscECF;
    const QString mensagem = QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\n%2").arg(e->ModeloStr(), Erro);
    if (e->fsEscECFResposta->CAT() == 12) {
        e->TrataSemPapel();
        return;
    }
    throw EVOZaECFSemResposta(mensagem);
}

bool TVOZaECFEscECFProtocolo::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    TVOZaECFEscECF* e = fpECFEscECF;
    TVOZaECFEscECFComando* c = e->fsEscECFComando.get();
    TVOZaECFEscECFResposta* r = e->fsEscECFResposta.get();
    bool completo = false;
    if (!Retorno.isEmpty()) {
        switch (Retorno.at(0)) {
        case SOH:
            if (Retorno.size() >= 11) {
                const int tbr = Byte(Retorno, 9) | (Byte(Retorno, 10) << 8);
                completo = Retorno.size() >= tbr + 12;
            }
            break;
        case ACK:
            fsSPR = 0;
            fsACK = true;
            e->GravaLog("                RX <- " + Retorno, true);
            PedirStatus(Retorno, TempoLimite);
            break;
        case DC1:
            completo = Retorno.size() >= 6;
            if (completo && !fsACK) {
                // Busy before it took the frame: the frame is sent again.
                e->GravaLog("                RX <- " + Retorno, true);
                plat::Esperar(100);
                e->GravaLog("        Reenvio TX -> " + e->ComandoEnviado(), true);
                e->fpDevice->EnviaString(e->ComandoEnviado());
                Retorno.clear();
                completo = false;
                TempoLimite = plat::Agora().addSecs(e->TimeOut());
            }
            break;
        case NAK:
            completo = Retorno.size() >= 6;
            break;
        default:
            break;
        }
    }

    if (completo) {
        // The fields of the blocks taken so far stay; those of a discarded block must not join them.
        const qsizetype campos = r->Params().size();
        r->SetResposta(Retorno);
        if (Retorno.at(0) == SOH && r->SEQ() != c->SEQ()) {
            const QString msg = QStringLiteral("Sequencia de Resposta (%1)diferente da enviada (%2). Bloco Desprezado")
                                    .arg(r->SEQ())
                                    .arg(c->SEQ());
            e->GravaLog("              Erro <- " + msg.toUtf8() + " - " + Retorno, true);
            r->Params().resize(campos);
            completo = false;
            Retorno.clear();
            ++fsFalhas;
            e->GravaLog("         Falha: " + QByteArray::number(fsFalhas));
            if (fsFalhas <= 5) {
                e->SerialPurge();
                PedirStatus(Retorno, TempoLimite);
            }
        }
    }
    if (completo && Retorno.at(0) == DC1) {
        const quint8 cmd = c->CMD();
        if (fsWAKCounter > 0 && (cmd == 20 || cmd == 22 || cmd == 26) && (e->IsBematech() || e->IsDaruma()) &&
            qint64(fsWAKCounter) * 50 >= qint64(e->TimeOut()) * 1000) {
            e->GravaLog("*** ECF em possível loop infinito: " + QByteArray::number(fsWAKCounter) +
                        " respostas de ocupado. Reenviando o último comando");
            e->GravaLog("        Reenvio TX -> " + e->ComandoEnviado(), true);
            e->fpDevice->EnviaString(e->ComandoEnviado());
            Retorno.clear();
            fsWAKCounter = 0;
            TempoLimite = plat::Agora().addSecs(e->TimeOut());
        } else {
            ++fsWAKCounter;
            e->GravaLog("                RX <- " + Retorno + " (" + QByteArray::number(fsWAKCounter) + ")", true);
            plat::Esperar(50);
            PedirStatus(Retorno, TempoLimite);
        }
        completo = false;
    }
    if (completo) {
        fsWAKCounter = 0;
        if (Retorno.at(0) == SOH && r->CAT() == 0 && (r->RET().ECF() & 1) == 0) {
            e->GravaLog("     " + QByteArray::number(r->TBR()).rightJustified(4, '0') + " bytes RX <- " + Retorno, true);
            ++fsSPR;
            PedirStatus(Retorno, TempoLimite);
            completo = false;
        }
    }

    if (!completo && fsTimeOutStatus.isValid() && plat::Agora() > fsTimeOutStatus && fsFalhas < 5) {
        ++fsFalhas;
        e->GravaLog("         Falha: " + QByteArray::number(fsFalhas));
        e->SerialPurge();
        plat::Esperar(50);
        if (fsFalhas == 1 && c->CMD() == 26) {
            PedirStatus(Retorno, TempoLimite);
        } else {
            e->GravaLog("        Reenvio TX -> " + e->ComandoEnviado(), true);
            e->fpDevice->EnviaString(e->ComandoEnviado());
            fsTimeOutStatus = plat::Agora().addMSecs(1000);
        }
    }
    return completo;
}

// --- the driver's protocol --------------------------------------------------------------------------

QByteArray TVOZaECFEscECF::EnviaComando_ECF(const QByteArray& cmd)
{
    return fsEscECFProtocolo->EnviaComando_ECF(cmd);
}

bool TVOZaECFEscECF::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    return fsEscECFProtocolo->VerificaFimLeitura(Retorno, TempoLimite);
}

QString TVOZaECFEscECF::GetModeloStr() const
{
    return fsMarcaECF.trimmed().isEmpty() ? QStringLiteral("EscECF") : fsMarcaECF;
}

void TVOZaECFEscECF::SetEscECFProtocolo(std::unique_ptr<TVOZaECFEscECFProtocolo> AProtocolo)
{
    fsEscECFProtocolo = std::move(AProtocolo);
}

// --- the error table --------------------------------------------------------------------------------

namespace escecf {

struct Categoria {
    const char* texto;
    std::vector<const char*> motivos;  // motivos[E - 1]
};

const char* const cupomAberto[] = {
    "Comando enviado não pode ser executado, pois existe um Cupom Fiscal aberto.",
    "Comando enviado não pode ser executado, pois existe um Comprovante Não Fiscal aberto.",
    "Comando enviado não pode ser executado, pois existe um Comprovante de Crédito ou Débito aberto.",
    "Comando enviado não pode ser executado, pois existe um Estorno de Comprovante de Crédito ou Débito aberto.",
    "Comando enviado não pode ser executado, pois existe um Relatório Gerencial aberto.",
};
const char* const parcelas =
    "A quantidade de parcelas somente pode ser especificada para os pagamentos que envolvam meios que aceitem a "
    "emissão de CCD.";
const char* const limitePagamentos = "Limite máximo de pagamentos por documento já foi atingido.";
const char* const naoPago = "Comando não pode ser executado em documento não pago.";
const char* const aposSubtotal = "Comando não pode ser executado após desconto ou acréscimo em Subtotal";
const char* const jaExecutado = "Comando de acréscimo/desconto já executado.";
const char* const consumidor = "Comando de consumidor já executado no clichê";

const std::array<Categoria, 16>& Categorias()
{
    static const std::array<Categoria, 16> t{{
        {"Comando Inválido", {"O comando enviado para a impressora não existe no Software Básico"}},
        {"Erro em parâmetro do comando",
         {"Conteúdo de parâmetro inválido no comando.", "Falta parâmetro no comando", "Excesso de parâmetros no comando",
          "COO inicial maior que COO final.", "CRZ inicial maior que CRZ final", "Data inicial maior que Data final"}},
        {"Overflow de capacidade", {"Excedeu a capacidade máxima do totalizador."}},
        {"Erro de contexto",
         {"Comando só pode ser executado em intervenção", "Comando não pode ser executado em intervenção",
          "Comando não pode ser executado localmente", "Comando não pode ser executado remotamente"}},
        {"Erro em Cupom Fiscal",
         {cupomAberto[0], cupomAberto[1], cupomAberto[2], cupomAberto[3], cupomAberto[4],
          "Comando enviado não pode ser executado, pois o ECF está em repouso.",
          "A quantidade máxima de itens em um Cupom Fiscal foi ultrapassada.", parcelas, limitePagamentos,
          "Cancelamento de um Cupom Fiscal somente será permitido após o estorno de todos os CCDs emitidos.", naoPago,
          aposSubtotal, jaExecutado, consumidor}},
        {"Erro em Comprovante Não Fiscal",
         {cupomAberto[0], cupomAberto[1], cupomAberto[2], cupomAberto[3], cupomAberto[4],
          "A quantidade máxima de itens em um Comprovante Não Fiscal foi ultrapassada.", parcelas, limitePagamentos,
          "Cancelamento de um Comprovante Não Fiscal somente será permitido após o estorno de todos os CCDs emitidos.",
          naoPago, aposSubtotal, jaExecutado, consumidor}},
        {"Erro em Relatório Gerencial ou CCD",
         {cupomAberto[0], cupomAberto[1], cupomAberto[2], cupomAberto[3], cupomAberto[4],
          "Não existe CCD para o pagamento especificado.", "CCD especificado já foi impresso.",
          "CCD especificado já foi re-impresso", "CCD especificado já foi estornado.",
          "CDD não especificado no estorno não foi impresso", "limite máximo de CCD’s por cupom foi excedido.",
          "Comando enviado não pode ser executado dentro de CCD",
          "Documento anterior diferente de Cupom Fiscal e Comprovante Não fiscal.",
          "Envio de texto genérico para CCD ou Relatório Gerencial já fechado."}},
        {"Erro em Redução Z", {"Redução Z pendente ou já realizada na data"}},
        {"Integridade",
         {"Memória Fiscal inicializada em outro ECF", "Memória de Fita Detalhe inicializada em outro de ECF.",
          "Marca do ECF, Tipo ou Modelo incompatível com o gravado na Memória Fiscal.",
          "Número de série da MF diferente do gravado na MFD.", "Não foi localizado o número de série na MF.",
          "Não foi localizado na MF o registro do BR.", "Não foi localizado na MF o Símbolo da moeda.",
          "Não foram localizados na MF os símbolos de criptografia do GT.",
          "Não foi localizado na MF o CNPJ/ IE ou IM do usuário", "Versão do Software básico inválida.",
          "Memória Fiscal foi desconectada.", "MFD foi desconectada", "Erro de gravação na Memória fiscal.",
          "Erro de gravação na MFD", "Erro na recuperação de dados da MF.", "Erro na recuperação de dados da MFD",
          "Checksum inválido no comando recebido pelo ECF."}},
        {"Cheque/CMC-7", {"Documento não inserido"}},
        {"Autenticação", {"Excedida a quantidade permitida.", "Não permitida na condição"}},
        {"Sem Papel", {}},
        {"Relógio",
         {"Qualquer alteração do relógio não permitida.", "Entrada ou saída de verão não permitida",
          "Relógio com data/hora anterior ao último documento gravado na MFD.", "Data/hora do relógio inválida"}},
        {"Programação",
         {"Índice de alíquota de ICMS já existente.", "Índice de alíquota de ISSQN já existente  ",
          "Índice de ISSQN não permitido.", "Índice de Meio de pagamento já existente",
          "Índice de Não Fiscal já existente.", "Índice de relatório gerencial já existente",
          "Excedida a quantidade máxima"}},
        {"Protocolo",
         {"Caractere de controle inválido no comando recebido pelo ECF.",
          "Checksum inválido no comando recebido pelo ECF"}},
        {"Erro específico do Fabricante", {}},
    }};
    return t;
}

}  // namespace escecf

QString TVOZaECFEscECF::DescricaoErro(quint8 CAT, quint8 Motivo, quint8 SPR, bool Epson, bool Daruma)
{
    QString categoria, motivo;
    if (CAT >= 1 && CAT <= 16) {
        const Categoria& c = Categorias()[CAT - 1];
        categoria = QString::fromUtf8(c.texto);
        if (CAT == 16) {
            if (Epson)
                motivo = DescricaoErroEpson(SPR, Motivo);
            else if (Daruma)
                motivo = DescricaoErroMFDDaruma(Motivo);
        } else if (Motivo >= 1 && Motivo <= c.motivos.size()) {
            motivo = QString::fromUtf8(c.motivos[Motivo - 1]);
        }
    }
    QString t = QStringLiteral("Categoria: %1-%2\r\nMotivo: %3").arg(CAT).arg(categoria).arg(Motivo);
    if (!motivo.isEmpty())
        t += QLatin1Char('-') + motivo;
    return t;
}

QString TVOZaECFEscECF::DescricaoErro() const
{
    const TVOZaECFEscECFResposta* r = fsEscECFResposta.get();
    return DescricaoErro(r->CAT(), r->RET().ECF(), r->RET().SPR(), IsEpson(), IsDaruma());
}
