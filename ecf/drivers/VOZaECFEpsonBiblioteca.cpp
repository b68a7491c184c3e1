// The maker's library of the Epson driver (the library port and the exports), cheques and the
// CMC7 reader.
//
// The exports hand the printer to the library for the length of the call: a serial-port driver is
// closed and activated again afterwards when it was active; a library-port driver keeps its port.
// The library writes its text files under a prefix in a private folder of its own (mode 0700),
// never in the user's folder: only the file asked for is replaced there.
#include "VOZaECFEpson.h"

#include <VOZaDevice.h>
#include <VOZaECFTipos.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <cstring>

namespace epson {

namespace {

QByteArray num(qint64 n)
{
    return QByteArray::number(n);
}

// The print positions of one bank's cheque: fifteen fields of fixed widths in a 45-character
// record, 42 of them used.
class TPosicaoCheque {
public:
    // The digits of a position-file value, commas dropped; blanks after them.
    explicit TPosicaoCheque(const QByteArray& Valor)
    {
        QByteArray digitos = Valor;
        digitos.replace(',', QByteArray());
        Texto = digitos.left(45).leftJustified(45, ' ');
    }

    // tox, toy, citx, city, daof, moof, yoff, addx, addy: the payee, city, date and additional lines.
    QList<QByteArray> getEE1A() const { return Campos(0, 9); }
    // valx, valy, fexx, fexy, sex, sey: the value in figures and the value in words.
    QList<QByteArray> getEE18() const { return Campos(9, 15); }

    QByteArray Texto;

private:
    QList<QByteArray> Campos(int de, int ate) const
    {
        static const int larguras[15] = {3, 3, 3, 3, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
        QList<QByteArray> r;
        int inicio = 0;
        for (int i = 0; i < ate; ++i) {
            if (i >= de)
                r << Texto.mid(inicio, larguras[i]);
            inicio += larguras[i];
        }
        return r;
    }
};

// The layout of the banks the position file does not list.
const QByteArray posicaoPadrao = "840,290,500,330,14,19,37,840,476,240,150,840,205,840,247";

// Every "code=value" line of the position file, with "000" always present.
QMap<QByteArray, QByteArray> LePosicoesCheque(const QString& arquivo)
{
    QMap<QByteArray, QByteArray> r;
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd()) {
            const QByteArray linha = f.readLine().trimmed();
            const int igual = int(linha.indexOf('='));
            if (igual > 0)
                r.insert(linha.left(igual).trimmed(), linha.mid(igual + 1).trimmed());
        }
    }
    if (!r.contains("000"))
        r.insert("000", posicaoPadrao);
    return r;
}

// What a CMC7 line leaves in the log: its digits hidden, the rest as it came.
QString Mascarado(QString linha)
{
    static const QRegularExpression digitos(QStringLiteral("[0-9]"));
    return linha.replace(digitos, QStringLiteral("*"));
}

bool Bit(int valor, int bit)
{
    return (valor >> bit) & 1;
}

}  // namespace

}  // namespace epson

using namespace epson;

// --- the library and its port ------------------------------------------------------------------------

void TVOZaECFEpson::CarregaFuncoesDLL()
{
    fsBiblioteca.Vincular(xEPSON_Obter_Dados_MF_MFD, "EPSON_Obter_Dados_MF_MFD");
    fsBiblioteca.Vincular(xEPSON_Serial_Abrir_Porta, "EPSON_Serial_Abrir_Porta");
    fsBiblioteca.Vincular(xEPSON_Serial_Fechar_Porta, "EPSON_Serial_Fechar_Porta");
    fsBiblioteca.Vincular(xEPSON_Send_From_FileEXX, "EPSON_Send_From_FileEXX");
    fsBiblioteca.Vincular(xEPSON_Obter_Arquivos_Binarios, "EPSON_Obter_Arquivos_Binarios");
    fsBiblioteca.Vincular(xEPSON_Obter_Arquivo_Binario_MF, "EPSON_Obter_Arquivo_Binario_MF");
    fsBiblioteca.Vincular(xEPSON_Obter_Arquivo_Binario_MFD, "EPSON_Obter_Arquivo_Binario_MFD");
    fsBiblioteca.Vincular(xEPSON_Config_Habilita_EAD, "EPSON_Config_Habilita_EAD");
}

void TVOZaECFEpson::AbrePortaDLL()
{
    if (fsUsarDLL && fpAtivo)
        return;
    CarregaFuncoesDLL();
    // "COM3" is port 3; a port without digits ("USB", "DLL") is 0.
    QString digitos = fpDevice->Porta();
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    const int porta = digitos.isEmpty() ? 0 : digitos.toInt();
    const int velocidade = fpDevice->Baud();

    GravaLog("   Desativando VOZaECF");
    if (!fsUsarDLL)
        Desativar();

    GravaLog("   xEPSON_Serial_Abrir_Porta");
    int r = xEPSON_Serial_Abrir_Porta(velocidade, porta);
    if (r != 0)
        throw EVOZaECFErro(QStringLiteral("Erro: %1 ao abrir a Porta com:\r\nEPSON_Serial_Abrir_Porta(%2, %3)")
                               .arg(r)
                               .arg(velocidade)
                               .arg(porta));
    r = xEPSON_Config_Habilita_EAD(0);
    if (r != 0)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar xEPSON_Config_Habilita_EAD.\r\nCod.: %1").arg(r));
}

void TVOZaECFEpson::FechaPortaDLL(bool ReAtivar)
{
    if (ReAtivar && fsUsarDLL)
        return;
    CarregaFuncoesDLL();
    GravaLog("   xEPSON_Serial_Fechar_Porta");
    const int r = xEPSON_Serial_Fechar_Porta();
    if (r != 0)
        throw EVOZaECFErro(QStringLiteral("Erro: %1 ao Fechar a Porta com:\r\nEPSON_Serial_Fechar_Porta").arg(r));
    GravaLog(QByteArray("   Ativar VOZa: ") + (ReAtivar ? "SIM" : "NAO"));
    if (!ReAtivar)
        return;
    // The printer takes a moment to come back to the serial line after the library lets it go.
    plat::Esperar(1000);
    for (int i = 1; i <= 5 && !fpAtivo; ++i) {
        GravaLog("   - Tentativa: " + num(i));
        try {
            Ativar();
        } catch (const std::exception&) {
            GravaLog("     Falha... Aguardando " + num(i) + " segundo(s)");
            plat::Esperar(i * 1000);
        }
    }
    if (!fpAtivo)
        Ativar();
}

void TVOZaECFEpson::EnviaComandoDLL()
{
    const QByteArray linha = fsEpsonComando->FrameEnvioDLL();
    GravaLog("   xEPSON_Send_From_FileEXX -> " + linha, true);
    char status[21];
    char dados[4097];
    std::memset(status, 0, sizeof status);
    std::memset(dados, 0, sizeof dados);
    const int r = xEPSON_Send_From_FileEXX(linha.constData(), status, dados);
    // Whatever the library wrote, the texts end inside their buffers.
    status[sizeof status - 1] = 0;
    dados[sizeof dados - 1] = 0;
    GravaLog("      Ret = " + num(r));
    fpComandoEnviado = linha;

    auto semBrancosFinais = [](QByteArray t) {
        while (t.endsWith(' '))
            t.chop(1);
        return t;
    };
    const QByteArray textoStatus = semBrancosFinais(QByteArray(status));
    fpRespostaComando = textoStatus + "|:|" + semBrancosFinais(QByteArray(dados));

    // Characters 5 to 8 of the status: the library's own communication error.
    bool ok = false;
    const int erroComunicacao = textoStatus.mid(4, 4).toInt(&ok, 16);
    // A status shorter than its 20 characters holds no printer status to read: the library did
    // not reach the printer, whatever it returned.
    if (textoStatus.size() < 20 || (r != 0 && ok && erroComunicacao != 0))
        throw EVOZaECFSemResposta(QStringLiteral("Erro ao enviar comandos para a Impressora %1 ").arg(ModeloStr()));
    fsEpsonResposta->SetResposta(fpRespostaComando);
}

// --- the exports --------------------------------------------------------------------------------------

int TVOZaECFEpson::MascaraDocumentos(TVOZaECFTipoDocumentoSet Documentos)
{
    if (Documentos == TVOZaECFTipoDocumentoSet{} || Documentos == TVOZaECFTipoDocumentoSet{docTodos})
        return 65535;
    static const struct {
        TVOZaECFTipoDocumento tipo;
        int valor;
    } pesos[] = {{docCF, 1},   {docRZ, 2},   {docLMF, 4}, {docLX, 8},
                 {docRG, 16},  {docCCD, 32}, {docCNF, 64}, {docCNFCancelamento, 128}};
    int r = 0;
    for (const auto& p : pesos)
        if (Documentos.Contem(p.tipo))
            r += p.valor;
    return r;
}

int TVOZaECFEpson::TipoCotepe(TVOZaECFFinalizaArqMFD Finalidade)
{
    switch (Finalidade) {
    case finMF: return 1;
    case finMFD:
    case finNFP: return 2;
    case finNFPTDM: return 11;
    default: return 3;
    }
}

int TVOZaECFEpson::TipoSintegraSPED(TVOZaECFFinalizaArqMFD Finalidade)
{
    switch (Finalidade) {
    case finSintegra: return 127;
    case finSPED: return 256;
    default: return 0;
    }
}

void TVOZaECFEpson::ExecutaDLL(const char* Nome, const std::function<int()>& Chamada)
{
    GravaLog(QByteArray("   x") + Nome);
    const int r = Chamada();
    if (r != 0)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar %1.\r\nCod.: %2").arg(QString::fromLatin1(Nome)).arg(r));
}

void TVOZaECFEpson::ExportaDLL(const std::function<void()>& Chamada)
{
    CarregaFuncoesDLL();
    const bool estavaAtivo = fpAtivo;
    // The printer goes back to how it was, also before an error leaves.
    fsBiblioteca.Executa(
        [&] {
            AbrePortaDLL();
            Chamada();
        },
        [&] { FechaPortaDLL(estavaAtivo); });
}

void TVOZaECFEpson::ExportaTextoDLL(const QByteArray& Inicio, const QByteArray& Fim, int TipoFaixa, int Mascara,
                                    int Cotepe, int SintegraSPED, const QByteArray& NomeArquivo, const char* Sufixo,
                                    bool NomeEntreAspas)
{
    const QString destino = QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaEpson"));
    const QByteArray prefixo = QFile::encodeName(pasta.caminho()) + "/VOZa";
    const QByteArray gerado = prefixo + Sufixo;

    ExportaDLL([&] {
        ExecutaDLL("EPSON_Obter_Dados_MF_MFD", [&] {
            return xEPSON_Obter_Dados_MF_MFD(Inicio.constData(), Fim.constData(), TipoFaixa, Mascara, Cotepe,
                                             SintegraSPED, prefixo.constData());
        });
    });

    const QString arquivoGerado = QFile::decodeName(gerado);
    if (!QFile::exists(arquivoGerado)) {
        const QString nome = NomeEntreAspas ? QLatin1Char('"') + arquivoGerado + QLatin1Char('"') : arquivoGerado;
        throw EVOZaECFErro(QStringLiteral("Erro na execução de EPSON_Obter_Dados_MF_MFD.\r\nArquivo: ") + nome +
                           QStringLiteral(" não gerado"));
    }
    TVOZaECFBibliotecaFabricante::Copia(arquivoGerado, destino, QFile::decodeName(NomeArquivo));
}

void TVOZaECFEpson::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                   const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    ExportaTextoDLL(DataInicial.toString(QStringLiteral("ddMMyyyy")).toLatin1(),
                    DataFinal.toString(QStringLiteral("ddMMyyyy")).toLatin1(), 0, MascaraDocumentos(Documentos), 0, 0,
                    NomeArquivo, "_ESP.txt", false);
}

void TVOZaECFEpson::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                   TVOZaECFTipoDocumentoSet Documentos)
{
    ExportaTextoDLL(num(COOInicial).rightJustified(6, '0'), num(COOFinal).rightJustified(6, '0'), 2,
                    MascaraDocumentos(Documentos), 0, 0, NomeArquivo, "_ESP.txt", true);
}

void TVOZaECFEpson::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                   const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos,
                                   TVOZaECFFinalizaArqMFD Finalidade)
{
    Q_UNUSED(Documentos);
    ExportaTextoDLL(DataInicial.toString(QStringLiteral("ddMMyyyy")).toLatin1(),
                    DataFinal.toString(QStringLiteral("ddMMyyyy")).toLatin1(), 0, 0, TipoCotepe(Finalidade),
                    TipoSintegraSPED(Finalidade), NomeArquivo, "_CTP.txt", false);
}

void TVOZaECFEpson::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                   TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                                   TVOZaECFTipoContador TipoContador)
{
    Q_UNUSED(Documentos);
    if (TipoContador == tpcCOO)
        throw EVOZaECFErro(QStringLiteral("Função não suportada pelo modelo de ECF utilizado"));
    ExportaTextoDLL(num(ContInicial).rightJustified(4, '0'), num(ContFinal).rightJustified(4, '0'), 1, 0,
                    TipoCotepe(Finalidade), TipoSintegraSPED(Finalidade), NomeArquivo, "_CTP.txt", true);
}

void TVOZaECFEpson::ExportaBinarioDLL(const char* Nome, const char* Memoria, const QByteArray& NomeArquivo,
                                      const std::function<int()>& Chamada)
{
    const QString arquivo = QFile::decodeName(NomeArquivo);
    QFile::remove(arquivo);
    ExportaDLL([&] { ExecutaDLL(Nome, Chamada); });
    if (!QFile::exists(arquivo))
        throw EVOZaECFErro(QStringLiteral("Erro na execução de EPSON_Obter_Arquivo_Binario_%1.\r\nArquivo: \"%2\" não gerado")
                               .arg(QString::fromLatin1(Memoria), arquivo));
}

void TVOZaECFEpson::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    const QByteArray arquivo = QFile::encodeName(QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath());
    ExportaBinarioDLL("EPSON_Obter_Arquivo_Binario_MF", "MF", arquivo,
                      [&] { return xEPSON_Obter_Arquivo_Binario_MF(arquivo.constData()); });
}

void TVOZaECFEpson::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                           const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    const QFileInfo info(QFile::decodeName(NomeArquivo));
    const QByteArray arquivo = QFile::encodeName(info.absoluteFilePath());
    if (Tipo == tdmfdTotal) {
        ExportaBinarioDLL("EPSON_Obter_Arquivo_Binario_MFD", "MFD", arquivo,
                          [&] { return xEPSON_Obter_Arquivo_Binario_MFD(arquivo.constData()); });
        return;
    }
    // The range form also writes the fiscal memory's image, beside the file asked for.
    const QByteArray arquivoMF = QFile::encodeName(info.absolutePath()) + "/MF.bin";
    ExportaBinarioDLL("EPSON_Obter_Arquivos_Binarios", "MFD", arquivo, [&] {
        return xEPSON_Obter_Arquivos_Binarios(StrInicial.constData(), StrFinal.constData(), Tipo == tdmfdData ? 0 : 2,
                                              arquivoMF.constData(), arquivo.constData());
    });
}

// --- cheques and CMC7 ----------------------------------------------------------------------------------

void TVOZaECFEpson::EnviaEpson(const QByteArray& Comando, const QByteArray& Extensao, const QList<QByteArray>& Params)
{
    fsEpsonComando->SetComando(Comando);
    if (!Extensao.isEmpty())
        fsEpsonComando->SetExtensao(Extensao);
    for (const QByteArray& p : Params)
        fsEpsonComando->AddParamString(p);
    EnviaComando(QByteArray());
}

bool TVOZaECFEpson::GetChequePronto()
{
    EnviaEpson("0001");
    const int status = fsEpsonResposta->StatusPrinter();
    return Bit(status, 5) && Bit(status, 6);
}

void TVOZaECFEpson::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                                  const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    if (!fsImprimeCheque)
        return;
    // A relative name belongs to this terminal's program folder, whatever folder the program runs in.
    QString arquivo = fsArquivoPosCheque;
    if (QDir::isRelativePath(arquivo))
        arquivo = plat::PastaPrograma() + arquivo;
    const QMap<QByteArray, QByteArray> posicoes = LePosicoesCheque(arquivo);
    const QByteArray banco = Banco.trimmed().toLatin1().rightJustified(3, '0', true);
    const TPosicaoCheque posicao(posicoes.value(banco, posicoes.value("000")));

    EnviaEpson("0502");
    EnviaEpson("EE18", "0000", QList<QByteArray>{"01"} + posicao.getEE18());
    EnviaEpson("EE1A", "0001", QList<QByteArray>{"01"} + posicao.getEE1A());

    fsEpsonComando->SetComando("EE10");
    fsEpsonComando->SetExtensao("0000");
    fsEpsonComando->AddParamString("01");
    fsEpsonComando->AddParamDouble(Valor, fpDecimaisPreco);
    fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(Favorecido.left(40)));
    fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(Cidade.left(30)));
    fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(Observacao));
    fsEpsonComando->AddParamString(QByteArray());
    fsEpsonComando->AddParamDateTime(Data, 'D');
    EnviaComando(QByteArray());

    // The printer prints the cheque at its own pace; it tells when it is done through the status.
    const QDateTime limite = plat::Agora().addSecs(fsTempoLimiteCheque);
    plat::Esperar(300);
    EnviaEpson("0001");
    while (Bit(fsEpsonResposta->StatusPrinter(), 9) && !Bit(fsEpsonResposta->StatusPrinter(), 10)) {
        if (plat::Agora() >= limite) {
            try {
                EnviaEpson("EE12");
            } catch (const std::exception& e) {
                GravaLog(QByteArray("   ") + e.what());
            }
            throw EVOZaECFTimeOut(QStringLiteral("Tempo esgotado aguardando o cheque."));
        }
        plat::Esperar(300);
        EnviaEpson("0001");
        if (!Bit(fsEpsonResposta->StatusFiscal(), 5) && !Bit(fsEpsonResposta->StatusFiscal(), 6))
            break;
    }
}

void TVOZaECFEpson::CancelaImpressaoCheque()
{
    if (!fsImprimeCheque)
        return;
    EnviaEpson("EE12");
    LimpaCache(true);
}

QByteArray TVOZaECFEpson::LeituraCMC7()
{
    if (!fsLeituraCMC7)
        return QByteArray();
    fsEpsonComando->SetComando("0721");
    fsEpsonComando->AddParamInteger(1);
    fsEpsonComando->AddParamString("N");
    fsEpsonComando->AddParamString("N");
    EnviaComando(QByteArray());
    EnviaEpson("0001");
    const QDateTime limite = plat::Agora().addSecs(fsTempoLimiteCheque);
    while (Bit(fsEpsonResposta->StatusPrinter(), 9) && Bit(fsEpsonResposta->StatusPrinter(), 10)) {
        if (plat::Agora() >= limite)
            throw EVOZaECFTimeOut(QStringLiteral("Tempo esgotado aguardando o cheque."));
        plat::Esperar(100);
        EnviaEpson("0001");
        if (Bit(fsEpsonResposta->StatusPrinter(), 4))
            break;
    }

    // The CMC7 line is the customer's bank account: the log keeps its shape, not its digits.
    const TVOZaGravarLog anterior = OnGravarLog;
    OnGravarLog = [this, anterior](const QString& linha, bool& tratado) {
        const QString mascarada = Mascarado(linha);
        if (anterior)
            anterior(mascarada, tratado);
        if (!tratado && !fpArqLOG.isEmpty())
            TVOZaDevice::GravarLinhaLog(fpArqLOG, mascarada.toUtf8());
        tratado = true;
    };
    QByteArray cmc7;
    try {
        EnviaEpson("0724");
        cmc7 = fsEpsonResposta->Params().value(0);
    } catch (...) {
        OnGravarLog = anterior;
        throw;
    }
    OnGravarLog = anterior;
    EnviaEpson("0722");
    return cmc7;
}
