/*
 * Speaks the test protocol from the driver's side: each operation sends one letter through
 * EnviaComando_ECF, which frames it, transmits it, checks the reply and returns the data after the
 * status byte. VerificaFimLeitura uses the length byte to tell when a reply is complete. Broken
 * frames, unknown statuses and refusals end as exceptions.
 */
#include "DriverQuadroTeste.h"

#include <VOZaDevice.h>

namespace quadroteste {

namespace {
constexpr char STX = '\x02';

// The sum wraps at 256 and covers the data alone: "C" becomes 02 01 43 43.
QByteArray quadro(const QByteArray& dados)
{
    quint8 soma = 0;
    for (const char c : dados)
        soma = quint8(soma + quint8(c));
    return QByteArray(1, STX) + char(dados.size()) + dados + char(soma);
}
}  // namespace

TVOZaECFQuadroTeste::TVOZaECFQuadroTeste(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpModeloStr = QStringLiteral("QuadroTeste");
    fpRFDID = QStringLiteral("QT");
    fpColunas = 40;
    if (fpDevice)
        fpDevice->SetBaud(19200);
}

QByteArray TVOZaECFQuadroTeste::EnviaComando_ECF(const QByteArray& cmd)
{
    // The length travels in one byte, so a longer command could not be framed.
    if (cmd.size() > 255)
        throw EVOZaECFErro(QStringLiteral("Comando maior que 255 bytes"));
    fpComandoEnviado = quadro(cmd);
    if (fpDevice->IsSerialPort())
        fpDevice->Limpar();
    if (LinhasAoEnviar) {
        SetDTR(true);
        SetRTS(true);
    }
    while (!TransmitirComando(fpComandoEnviado)) {
    }
    LerResposta();
    if (LinhasAoEnviar) {
        SetRTS(false);
        SetDTR(false);
    }
    const QByteArray& r = fpRespostaComando;
    auto invalida = [this](const char* motivo) {
        return EVOZaECFSemResposta(
            QStringLiteral("Resposta inválida da Impressora %1: %2").arg(ModeloStr(), QString::fromUtf8(motivo)));
    };
    if (!r.startsWith(STX) || r.size() < 2)
        throw invalida("bytes antes do início");
    const int tamanho = quint8(r.at(1));
    // Three bytes surround the data: STX, length and sum.
    if (r.size() != tamanho + 3)
        throw invalida("bytes depois do fim");
    const QByteArray dados = r.mid(2, tamanho);
    // Framing the received data again and comparing checks the sum.
    if (quadro(dados) != r)
        throw invalida("soma errada");
    const char status = dados.isEmpty() ? '\0' : dados.at(0);
    switch (status) {
    case 'A': break;
    case 'P': AvisaPoucoPapel(); break;
    case 'S': TrataErroSemPapel(); break;
    case 'E':
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\r\n%2")
                                      .arg(ModeloStr(), QString::fromLatin1(dados.mid(1))));
    default: throw invalida("status desconhecido");
    }
    return dados.mid(1);
}

bool TVOZaECFQuadroTeste::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    const qsizetype inicio = Retorno.indexOf(STX);
    if (inicio < 0 || Retorno.size() < inicio + 2)
        return false;
    // Complete once STX, length, data and sum are in; bytes before the STX do not count.
    return Retorno.size() >= inicio + 3 + quint8(Retorno.at(inicio + 1));
}

QString TVOZaECFQuadroTeste::GetNumCupom()
{
    fpComandoLOG = "GetNumCupom";
    return QString::fromLatin1(EnviaComando("C"));
}

void TVOZaECFQuadroTeste::AbreCupom()
{
    fpComandoLOG = "AbreCupom";
    EnviaComando("O");
}

void TVOZaECFQuadroTeste::LeituraX()
{
    fpComandoLOG = "LeituraX";
    fsAguardaImpressao = true;
    EnviaComando("X", 10);
}

}  // namespace quadroteste
