// The Sweda STX link: frames, acknowledgements, reply blocks, the end of printing, return codes,
// the information registers with their cache, and the activation that reads the printer's set-up.
#include "VOZaECFSwedaSTX.h"

#include "VOZaECFSwedaSTXTexto.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFDono.h>

#include <QCoreApplication>

#include <map>

using namespace swedastx;

// Runs the serial dialogue with a Sweda printer: a command is framed with a sequence number and a
// checksum, sent until it is acknowledged, and answered by blocks that are checked and
// acknowledged one at a time. EnviaComando_ECF drives the exchange, while VerificaFimLeitura
// judges incoming blocks and gathers the accepted ones in fsRespostasComando, from which the reply
// is then cleaned and expanded. Both share the sequence number, failure count, wait limit and
// low-paper flag, so sending must set these before reading starts. Register answers are cached
// until a command that does not start with 34 goes out. Activation reads registers to set decimals
// and paper width.
int TVOZaECFSwedaCache::AchaSecao(const QString& Secao) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i)->FSecao == Secao)
            return i;
    return -1;
}

TVOZaECFSwedaSTX::TVOZaECFSwedaSTX(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("SWEDA");
    fpRFDID = QStringLiteral("SW");
    fpPaginaDeCodigo = 1252;
    fpIdentificaConsumidorRodape = true;
}

TVOZaECFSwedaSTX::~TVOZaECFSwedaSTX() = default;

// --- frames and replies ------------------------------------------------------------------------------

quint8 TVOZaECFSwedaSTX::CalcCheckSum(const QByteArray& Dados)
{
    quint32 s = 0;
    for (const char c : Dados)
        s += quint8(c);
    // Keeps the sum modulo 256: bytes 200 and 100 add up to 300 and give 44.
    return quint8(s & 0xFF);
}

QByteArray TVOZaECFSwedaSTX::PreparaCmd(const QByteArray& cmd)
{
    // An empty command gives an empty frame and uses up no sequence number.
    if (cmd.isEmpty())
        return {};
    ++fsSEQ;
    // After 254 the number goes back to 43, so 255 is not sent. VerificaFimLeitura compares
    // replies with this same field, so each framed command changes which replies are accepted.
    if (fsSEQ == 255)
        fsSEQ = 43;
    QByteArray f;
    f += STX;
    f += char(fsSEQ);
    f += cmd;
    f += ETX;
    // The sum covers everything from STX to ETX inclusive, the same range VerificaFimLeitura
    // checks on replies. It has to be added last.
    f += char(CalcCheckSum(f));
    return f;
}

// Drops the "!" status blocks from the gathered replies, so that callers find the data at fixed
// offsets from the first remaining block. Code 110 is kept because that status block carries data
// itself. Text of four bytes or fewer comes back unchanged, longer text without STX comes back
// empty, and an unfinished block at the end is left in place.
QByteArray TVOZaECFSwedaSTX::RemoveBlocosEstado(const QByteArray& Retorno)
{
    QByteArray r = Retorno;
    if (r.size() <= 4)
        return r;
    const qsizetype inicio = r.indexOf(STX);
    if (inicio < 0)
        return {};
    r.remove(0, inicio);
    qsizetype p = r.indexOf(STX);
    while (p >= 0) {
        const qsizetype etx = r.indexOf(ETX, p + 1);
        if (etx < 0)
            break;
        // A block ends one byte after ETX, at its checksum; qMin covers a text cut off before that
        // byte.
        const qsizetype fim = qMin(etx + 2, r.size());
        const QByteArray bloco = r.mid(p, fim - p);
        if (bloco.size() > 4 && bloco.at(4) == '!' && CodigoBloco(bloco) != 110) {
            // Removal slides the next block into position p, so the search resumes around there
            // instead of at fim, which would now skip data.
            r.remove(p, fim - p);
            p = r.indexOf(STX, qMax<qsizetype>(0, p - 2));
        } else {
            p = r.indexOf(STX, fim);
        }
    }
    return r;
}

QByteArray TVOZaECFSwedaSTX::DescompactaRetorno(const QByteArray& Retorno)
{
    // Built in one pass, so a long reading expands in time proportional to its length. A mark
    // repeats the character written last, which is what stood before the ESC once the marks
    // before it were expanded.
    QByteArray r;
    r.reserve(Retorno.size());
    for (qsizetype i = 0; i < Retorno.size(); ++i) {
        const char c = Retorno.at(i);
        // An ESC right after ETX is that block's checksum, not a repeat mark, and is copied as it
        // stands. So is an ESC with nothing before it or nothing after it.
        if (c == ESC && !r.isEmpty() && r.back() != ETX && i + 1 < Retorno.size()) {
            // The byte after ESC holds the number of extra copies plus 31: "A", ESC, and a byte of
            // 34 give three more, "AAAA" in all.
            const int copias = (quint8(Retorno.at(i + 1)) - 31) & 0xFF;
            r.append(copias, r.back());
            ++i;
        } else {
            r += c;
        }
    }
    return r;
}

QByteArray TVOZaECFSwedaSTX::LimpaRetornoInfo(const QByteArray& Dados)
{
    QByteArray r = Dados;
    r.replace('\0', ' ');
    // A register of one block holds no ETX at all (its own was cut off with the sum): the whole
    // text is the data then.
    const qsizetype etx = r.indexOf(ETX);
    return etx < 0 ? r : r.left(etx);
}

QByteArray TVOZaECFSwedaSTX::FormataValor(int Decimais, const plat::Decimal& Valor)
{
    return Valor.paraTextoBrasil(Decimais, false).toLatin1().trimmed();
}

// Joins the text of the ">" blocks of a reading and passes over the other types. Each block loses
// its first six bytes, its ETX and its checksum. An unfinished last block ends the scan.
QByteArray TVOZaECFSwedaSTX::ExtraiRetornoLeitura(const QByteArray& Retorno)
{
    QByteArray texto;
    qsizetype p = Retorno.indexOf(STX);
    while (p >= 0) {
        const qsizetype etx = Retorno.indexOf(ETX, p + 1);
        if (etx < 0)
            break;
        if (etx > p + 4 && Retorno.at(p + 4) == '>')
            texto += Retorno.mid(p + 6, etx - p - 6);
        // Starting two past ETX steps over the checksum, which may happen to have the value of
        // STX.
        p = Retorno.indexOf(STX, etx + 2);
    }
    // In code page 1252 this byte is a long dash; it becomes a plain hyphen.
    texto.replace('\x97', '-');
    return texto;
}

// --- one command ---------------------------------------------------------------------------------------

QByteArray TVOZaECFSwedaSTX::EnviaComando_ECF(const QByteArray& cmd)
{
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    fsRespostasComando.clear();
    fsFalhasRX = 0;
    fsPoucoPapel = false;

    // True for the bare status query only; a register query such as "34|H2" does not have its
    // bytes read as paper flags below.
    const bool status = cmd == "34";
    // Any command but a register or status query may change what the registers hold.
    if (!cmd.startsWith("34"))
        fsCache34.Clear();
    // Framed once, outside the loop, so every retry repeats the same sequence number and the reply
    // still matches fsSEQ.
    const QByteArray quadro = PreparaCmd(cmd);

    SetDeadlockTimeout(2000);
    quint8 ack = 0;
    int falhas = 0;
    while (ack != ACK) {
        SerialPurge();
        if (!TransmitirComando(quadro))
            continue;
        // Each read stands alone: a silence after a NAK is a silence, not another NAK.
        ack = 0;
        quint8 b = 0;
        if (SerialRecvByte(TimeOut() * 1000, b))
            ack = b;
        GravaLog("   " + plat::Agora().toString(QStringLiteral("hh:mm:ss:zzz")).toLatin1() +
                 " RX <- ACK = " + QByteArray::number(ack) + " Falha: " + QByteArray::number(falhas));
        if (ack == ACK)
            break;
        QString msg;
        if (ack == 0)
            msg = QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(fpModeloStr);
        else if (ack == NAK)
            msg = QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (ACK = 21). Falha: %2")
                      .arg(fpModeloStr)
                      .arg(falhas);
        else
            msg = QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2)").arg(fpModeloStr).arg(ack);
        SerialPurge();
        ++falhas;
        // The first two failures are retried after 100 ms without asking. From the third on, each
        // failure asks the operator, and a refusal ends the command with an exception.
        if (falhas < 3) {
            plat::Esperar(100);
        } else if (!PerguntaRetentar(msg + QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                                          "experimente desligar a impressora durante 5 seg,\r\n"
                                                          "liga-la novamente, e repetir a operação..."),
                                     QStringLiteral("LerACK"))) {
            throw EVOZaECFSemResposta(msg);
        }
        ack = 0;
    }

    fpComandoEnviado = quadro;
    // Upper bound for renewing the read limit in VerificaFimLeitura. With a TimeOut of 3, blocks
    // can go on extending the wait for 30 seconds after the acknowledgement; a TimeOut of 0 still
    // gives 10.
    fsLimiteEspera = plat::Agora().addSecs(qint64(10) * qMax(1, TimeOut()));
    LerResposta();

    // Taken before the next statement replaces the reply: a code that came in a "!" block would be
    // gone once the status blocks are removed.
    const QByteArray codigo = fpRespostaComando.mid(5, 4);
    fpRespostaComando = RemoveBlocosEstado(fsRespostasComando);

    const int numero = CodigoNumerico(codigo);
    const QString mensagem = DescricaoErro(numero);
    bool semPapelTratado = false;
    // DescricaoErro gives an empty text for code 0 alone, so any other code lands here. Running
    // out of paper has its own handling and does not throw from this branch; the rest end in an
    // exception.
    if (!mensagem.isEmpty()) {
        if (codigo.trimmed() == "0125") {
            TrataErroSemPapel();
            semPapelTratado = true;
        } else {
            throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\nErro (%2) %3")
                                          .arg(fpModeloStr, QString::fromLatin1(codigo), mensagem));
        }
    }
    if (!semPapelTratado) {
        if (status && fpRespostaComando.size() >= 12) {
            const quint8 flags = quint8(fpRespostaComando.at(11));
            // Bit 0x40 means no paper and wins over 0x20, low paper: a value of 0x60 is treated as
            // no paper.
            if (flags & 0x40)
                TrataErroSemPapel();
            else
                fsPoucoPapel = (flags & 0x20) != 0;
        }
        if (fsPoucoPapel)
            AvisaPoucoPapel(QString());
        plat::Esperar(IntervaloAposComando());
    }
    // The caller gets the expanded text, while fpRespostaComando keeps the compacted one.
    return DescompactaRetorno(fpRespostaComando);
}

// Examines at most one block per call and returns true when that block ends the reply. Bytes
// before the first STX are discarded. While the block is incomplete it returns false and leaves
// the rest in Retorno, so the caller must append new bytes to the same buffer and call again.
bool TVOZaECFSwedaSTX::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    if (Retorno.size() < 5)
        return false;
    const qsizetype stx = Retorno.indexOf(STX);
    if (stx < 0)
        return false;
    Retorno.remove(0, stx);
    const qsizetype etx = Retorno.indexOf(ETX, 1);
    // ETX as the last byte means the checksum has not arrived yet.
    if (etx < 0 || etx == Retorno.size() - 1)
        return false;

    const QByteArray bloco = Retorno.left(etx + 2);
    const quint8 seq = quint8(bloco.at(1));
    const QByteArray tarefa = bloco.mid(2, 2);
    const char tipo = bloco.size() > 4 ? bloco.at(4) : '\0';
    const int codigo = CodigoBloco(bloco);
    // Any complete block, even one refused below, shows the printer is alive and renews the limit,
    // until fsLimiteEspera has passed.
    if (plat::Agora() < fsLimiteEspera || !fsLimiteEspera.isValid()) {
        TempoLimite = plat::Agora().addSecs(TimeOut());
        GravaLog("                TimeOut estendido");
    }

    bool aceito = true;
    QByteArray nota;
    // A block from another command is refused, yet still answered with ACK, so it is not asked for
    // again. Status blocks are exempt and may carry any sequence number.
    if (seq != fsSEQ && tipo != '!') {
        aceito = false;
        nota = "Sequencia diferente da enviada (" + QByteArray::number(fsSEQ) + ")";
    }
    bool final = false;
    if (aceito && tipo == '!') {
        // A progress code keeps the read going; any other status code ends it.
        final = !CodigoDeProgresso(codigo);
        if (codigo == 217)
            fsPoucoPapel = true;
        GravaLog("                Alteração de Estado: " + QByteArray::number(codigo) + "-" +
                 DescricaoErro(codigo).toUtf8());
    }

    quint8 resposta = ACK;
    if (aceito && quint8(bloco.back()) != CalcCheckSum(bloco.chopped(1))) {
        // Four bad checksums are answered with NAK, as the count goes from 0 to 4; the fifth
        // throws. The count starts again with each EnviaComando_ECF.
        if (fsFalhasRX > 3)
            throw EVOZaECFErro(QStringLiteral("Erro no digito Verificador da Resposta.\r\nFalha: %1").arg(fsFalhasRX));
        nota = "Erro no CheckSum, NACK retornado";
        ++fsFalhasRX;
        resposta = NAK;
        aceito = false;
    }
    SerialSendByte(resposta);
    // The cheque reader's line (code 110) is the customer's account: the log keeps its shape only.
    QByteArray registrado = bloco;
    if (tipo == '!' && codigo == 110)
        for (qsizetype i = 9; i < registrado.size() - 2; ++i)
            if (registrado.at(i) >= '0' && registrado.at(i) <= '9')
                registrado[i] = '*';
    GravaLog("   " + plat::Agora().toString(QStringLiteral("hh:mm:ss:zzz")).toLatin1() + " RX <- (Bloco) = " + registrado,
             true);
    GravaLog("                TX -> ACK = " + QByteArray::number(resposta) + " Falha: " + QByteArray::number(fsFalhasRX));

    // The block alone: bytes of the next one that came in the same read are appended with it.
    if (aceito)
        fsRespostasComando += bloco;

    bool resultado = false;
    if (aceito) {
        // Types "+" and "-" close the reply. Other data blocks are gathered but leave the result
        // false, so reading continues.
        if (tipo == '+' || tipo == '-') {
            if (tipo == '-')
                fsAguardaImpressao = false;
            resultado = true;
        } else if (tipo == '!') {
            if (final)
                nota = "Bloco \"!\" considerado";
            resultado = final;
        }
    }
    if (!resultado) {
        // Taken off the buffer so the next call starts at the following block; if it was accepted,
        // its copy stays in fsRespostasComando. A closing block is left at the front for the
        // caller to inspect.
        Retorno.remove(0, bloco.size());
        if (tipo == '+' || tipo == '-')
            nota += " - Bloco removido:";
    }
    if (!nota.isEmpty())
        GravaLog("         VerificaFimLeitura, " + nota + " Seq:" + QByteArray::number(seq) + " Tipo:" +
                     QByteArray(1, tipo) + " Tarefa:" + tarefa + " Erro:" + QByteArray::number(codigo) +
                     " - Bloco:" + registrado,
                 true);
    return resultado;
}

// Polls once whether printing has ended; false means ask again later. It sends the status query
// directly instead of through EnviaComando_ECF, so there is no operator prompt or retry, and the
// reply fields are not cleared first. It does advance fsSEQ.
bool TVOZaECFSwedaSTX::VerificaFimImpressao(QDateTime& TempoLimite)
{
    if (!EmLinha(1)) {
        plat::Esperar(100);
        GravaLog("         VerificaFimImpressao: ECF fora de linha");
        return false;
    }
    try {
        const QByteArray quadro = PreparaCmd("34");
        SerialPurge();
        fpDevice->EnviaString(quadro);
        GravaLog("   " + plat::Agora().toString(QStringLiteral("hh:mm:ss:zzz")).toLatin1() + " TX -> (Status) " + quadro,
                 true);
        quint8 b = 0;
        SerialRecvByte(TimeOut() * 1000, b);
        GravaLog("   " + plat::Agora().toString(QStringLiteral("hh:mm:ss:zzz")).toLatin1() +
                 " RX <- ACK = " + QByteArray::number(b));
        // A silence leaves b at 0 and so counts as not finished.
        if (b != ACK)
            return false;
        GravaLog("                OK... Aguardando Bloco");
        QByteArray buffer;
        bool completo = false;
        // At most 30 rounds, whatever arrives: a printer that babbles without ever closing a
        // block ends the poll all the same.
        for (int rodada = 0; rodada < 30 && !completo; ++rodada) {
            if (plat::Agora() < fsLimiteEspera || !fsLimiteEspera.isValid())
                TempoLimite = plat::Agora().addSecs(TimeOut());
            buffer += SerialRecvPacket(200);
            completo = VerificaFimLeitura(buffer, TempoLimite);
        }
        if (!completo)
            return false;
        fsPoucoPapel = buffer.size() >= 12 && (quint8(buffer.at(11)) & 0x20) != 0;
        // An error code also ends the wait: the block is stored in fpRespostaComando, so the error
        // can be read there.
        if (CodigoBloco(buffer) != 0) {
            fpRespostaComando = buffer;
            return true;
        }
        // With no error, byte 10 decides: one of these five letters means printing is over.
        return buffer.size() >= 11 && QByteArrayView("ACDGI").contains(buffer.at(10));
    } catch (const std::exception& e) {
        // A failed poll, including too many bad checksums, is logged and reported as not finished
        // rather than passed on.
        GravaLog(QByteArray("         VerificaFimImpressao: Exception:") + e.what());
    }
    return false;
}

// --- registers and activation --------------------------------------------------------------------------

QByteArray TVOZaECFSwedaSTX::RetornaInfoECF(const QString& Registrador)
{
    // A hit answers without touching the serial line.
    const int i = fsCache34.AchaSecao(Registrador);
    if (i >= 0)
        return fsCache34.GetObject(i)->FDados;
    const QByteArray cmd = Registrador.isEmpty() ? QByteArray("34") : "34|" + Registrador.toLatin1();
    const QByteArray r = EnviaComando(cmd);
    QByteArray dados;
    // Nine header bytes go from the front, ETX and checksum from the end: a reply of 20 bytes
    // gives 9 of data. A reply to another task, or one without data, gives an empty result.
    if (r.mid(2, 2) == "34" && r.size() > 11)
        dados = r.mid(9, r.size() - 11);
    GravaLog("   Registrador: " + Registrador.toLatin1() + " Retorno: " + dados, true);
    // The clock changes by itself.
    if (!Registrador.contains(QLatin1String("I8"))) {
        auto info = std::make_unique<TVOZaECFSwedaInfo34>();
        info->FSecao = Registrador;
        info->FDados = dados;
        // Empty results are stored too, so the register is not asked again until the cache is
        // cleared.
        fsCache34.Add(std::move(info));
    }
    return dados;
}

QByteArray TVOZaECFSwedaSTX::Registro(const QString& Nome)
{
    return fpDono ? fpDono->RetornaInfoECF(Nome) : RetornaInfoECF(Nome);
}

void TVOZaECFSwedaSTX::Ativar()
{
    // A second call changes nothing, so the set-up is not read again while the printer is active.
    if (fpAtivo)
        return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(ModeloStr()));
    TVOZaECFClass::Ativar();

    fsVerProtocolo.clear();
    fsSubModelo.clear();
    fsApplicationPath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Cleared before the first register is read, so the set-up comes from the printer now
    // connected and not from an earlier session.
    fsCache34.Clear();
    fsRespostasComando.clear();
    fsFalhasRX = 0;
    fsPoucoPapel = false;
    fpColunas = 56;
    fpMFD = true;
    fpTermica = true;
    try {
        fsVerProtocolo = QString::fromLatin1(Registro(QStringLiteral("I1")).mid(81, 1)).trimmed();
        if (fsVerProtocolo.isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(ModeloStr()));
        fpDecimaisPreco = 0;
        const QByteArray h2 = Registro(QStringLiteral("H2"));
        // The two flags add up: "S" in both gives 3 decimals, the first alone 2, the second alone
        // 1, neither 0.
        if (h2.mid(9, 1) == "S")
            fpDecimaisPreco = 2;
        if (h2.mid(10, 1) == "S")
            ++fpDecimaisPreco;
        const QByteArray u2 = Registro(QStringLiteral("U2"));
        // Without a leading digit the quantity decimals keep their earlier value.
        if (!u2.isEmpty() && u2.at(0) >= '0' && u2.at(0) <= '9')
            fpDecimaisQtd = u2.at(0) - '0';
    } catch (...) {
        // These registers are essential: any failure undoes the activation before the exception
        // goes on to the caller.
        Desativar();
        throw;
    }
    try {
        const QByteArray r2 = Registro(QStringLiteral("R2"));
        // The mark at position 35 chooses which of two places holds the divisor.
        const QByteArray divisor = r2.mid(35, 1) == "A" ? r2.mid(36, 2) : r2.mid(40, 2);
        const int d = int(Numero(divisor));
        const qint64 largura = Numero(r2.mid(44, 4));
        // A divisor that is zero or no number leaves the width as it is.
        if (d > 0 && SoDigitos(divisor) && largura > 0)
            fpColunas = int(largura / d);
    } catch (const std::exception&) {
    }
}

// --- return codes --------------------------------------------------------------------------------------

QString TVOZaECFSwedaSTX::DescricaoErro(int CodigoErro)
{
    // The empty text means success to EnviaComando_ECF; every other path must return some text, or
    // an error would pass unnoticed.
    if (CodigoErro == 0)
        return {};
    if (CodigoErro == -1)
        return QStringLiteral("Erro na Interpretação da Resposta do ECF");
    // A message of its own comes before the range test, so it is used even for a code outside 0 to
    // 250.
    const QString proprio = MensagemPropria(CodigoErro);
    if (!proprio.isEmpty())
        return proprio;
    if (CodigoErro < 0 || CodigoErro > 250 || ConsulteOManual(CodigoErro))
        return QStringLiteral("Consulte o manual");
    return QStringLiteral("Chamar Assistência Técnica");
}
