// The PAF-ECF side of the component: the EAD signature of the files it writes, the PAF's
// identification to the printer, the menu's readings and files, and the promotional bitmap. The
// DAV's printing is in VOZaECFDav.cpp.
#include "VOZaECF.h"
#include "VOZaEAD.h"
#include "VOZaECFDadosRZ.h"

#include <Arquivos.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// What the makers' libraries take as a path: the system's 8-bit encoding of the name.
QByteArray caminhoDLL(const QString& caminho)
{
    return QFile::encodeName(caminho);
}

}  // namespace

// --- the signing component ---------------------------------------------------------------------------

void TVOZaECF::SetEAD(TVOZaEAD* AValue)
{
    if (AValue == fsEAD)
        return;
    QObject::disconnect(fsVigiaEAD);
    fsVigiaEAD = {};
    fsEAD = AValue;
    if (!fsEAD)
        return;
    fsVigiaEAD = connect(fsEAD, &QObject::destroyed, this, [this] {
        fsEAD = nullptr;
        fsVigiaEAD = {};
    });
    delete fsEADInterno;
    fsEADInterno = nullptr;
}

TVOZaEAD* TVOZaECF::EADEmUso()
{
    if (fsEAD)
        return fsEAD;
    if (!fsEADInterno) {
        // The key handler as it is now: the signing component keeps it for its whole life.
        fsEADInterno = new TVOZaEAD(this);
        const TVOZaECFOnPAFGetKeyRSA chave = OnPAFGetKeyRSA;
        fsEADInterno->OnGetChavePrivada = chave;
        // The public key of a verification is the private key's own.
        fsEADInterno->OnGetChavePublica = [chave](QByteArray& Chave) {
            TVOZaEAD privada;
            privada.OnGetChavePrivada = chave;
            Chave = privada.CalcularChavePublica();
        };
    }
    return fsEADInterno;
}

bool TVOZaECF::AssinaArquivoComEAD(const QString& Arquivo)
{
    if (OnPAFCalcEAD) {
        OnPAFCalcEAD(Arquivo);
        return true;
    }
    EADEmUso()->AssinarArquivoComEAD(Arquivo, true);
    return true;
}

bool TVOZaECF::VerificarEADArquivo(const QString& Arquivo)
{
    const QByteArray rotulo = "VerificarEADArquivo( " + Arquivo.toUtf8() + " )";
    Rotulo(rotulo);
    TVOZaEAD* ead = EADEmUso();
    const bool ok = ead->VerificarEADArquivo(Arquivo);
    // A signature of a maker's library verifies only in its own form: the log tells the two apart.
    fsECF->GravaLog(rotulo + (ead->FormaVerificada() == TVOZaEADFormaVerificada::Fabricante
                                  ? " - EAD verificado na forma da biblioteca do fabricante"
                                  : " - EAD verificado (PKCS#1)"));
    return ok;
}

// --- identification and the driver's own doors ----------------------------------------------------------

void TVOZaECF::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    Rotulo("IdentificaPAF(" + NomeVersao.toUtf8() + " , " + MD5.toUtf8() + ")");
    QString md5Rotulado;
    if (!MD5.trimmed().isEmpty()) {
        QString semRotulo = MD5;
        for (const QLatin1String rotulo : {QLatin1String("MD-5:"), QLatin1String("MD5:"), QLatin1String("MD5")}) {
            if (semRotulo.startsWith(rotulo, Qt::CaseInsensitive)) {
                semRotulo.remove(0, rotulo.size());
                break;
            }
        }
        md5Rotulado = QStringLiteral("MD-5:") + semRotulo;
    }
    TVOZaECFRodape* rodape = InfoRodapeCupom();
    if (rodape->NotaLegalDF.Imprimir) {
        // The Nota Legal DF footer prints the MD-5 in every receipt; the printer keeps no PAF text.
        try {
            fsECF->IdentificaPAF(QString(), QString());
        } catch (...) {
        }
        rodape->SetMD5(MD5);
        return;
    }
    try {
        fsECF->IdentificaPAF(NomeVersao, md5Rotulado);
    } catch (...) {
        // A printer that cannot store the PAF's identification gets it in each receipt's footer.
        rodape->SetMD5(MD5);
    }
}

bool TVOZaECF::DecodificaTexto(QChar Operacao, const QString& Texto, QString& Resposta)
{
    Rotulo("DecodificaTexto");
    return fsECF->DecodificaTexto(Operacao, Texto, Resposta);
}

void TVOZaECF::ProgramarBitmapPromocional(int AIndice, const QByteArray& APathArquivo, TVOZaAlinhamento AAlinhamento)
{
    const char* alinhamento = AAlinhamento == alDireita ? "Direita" : AAlinhamento == alEsquerda ? "Esquerda" : "Centro";
    Rotulo("ProgramarBitmapPromocional(" + QByteArray::number(AIndice) + "," + APathArquivo + "," + alinhamento + ")");
    fsECF->ProgramarBitmapPromocional(AIndice, APathArquivo, AAlinhamento);
}

// --- the menu's readings -----------------------------------------------------------------------------------

void TVOZaECF::LeituraAssinada(const QString& PathArquivo, const std::function<void()>& leitura)
{
    leitura();
    AssinaArquivoComEAD(PathArquivo);
}

void TVOZaECF::PafMF_LX_Impressao()
{
    LeituraX();
}

void TVOZaECF::PafMF_LMFC_Impressao(int CRZInicial, int CRZFinal)
{
    LeituraMemoriaFiscal(CRZInicial, CRZFinal, false);
}

void TVOZaECF::PafMF_LMFC_Impressao(const QDateTime& DataInicial, const QDateTime& DataFinal)
{
    LeituraMemoriaFiscal(DataInicial, DataFinal, false);
}

void TVOZaECF::PafMF_LMFS_Impressao(int CRZInicial, int CRZFinal)
{
    LeituraMemoriaFiscal(CRZInicial, CRZFinal, true);
}

void TVOZaECF::PafMF_LMFS_Impressao(const QDateTime& DataInicial, const QDateTime& DataFinal)
{
    LeituraMemoriaFiscal(DataInicial, DataFinal, true);
}

void TVOZaECF::PafMF_LMFC_Espelho(int CRZInicial, int CRZFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo, [&] { LeituraMemoriaFiscalSerial(CRZInicial, CRZFinal, PathArquivo, false); });
}

void TVOZaECF::PafMF_LMFC_Espelho(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo, [&] { LeituraMemoriaFiscalSerial(DataInicial, DataFinal, PathArquivo, false); });
}

void TVOZaECF::PafMF_LMFS_Espelho(int CRZInicial, int CRZFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo, [&] { LeituraMemoriaFiscalSerial(CRZInicial, CRZFinal, PathArquivo, true); });
}

void TVOZaECF::PafMF_LMFS_Espelho(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo, [&] { LeituraMemoriaFiscalSerial(DataInicial, DataFinal, PathArquivo, true); });
}

void TVOZaECF::PafMF_LMFC_Cotepe1704(int CRZInicial, int CRZFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo, [&] {
        ArquivoMFD_DLL(CRZInicial, CRZFinal, caminhoDLL(PathArquivo), {docTodos}, finMF, tpcCRZ);
    });
}

void TVOZaECF::PafMF_LMFC_Cotepe1704(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                     const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo,
                    [&] { ArquivoMFD_DLL(DataInicial, DataFinal, caminhoDLL(PathArquivo), {docTodos}, finMF); });
}

void TVOZaECF::PafMF_MFD_Espelho(int COOInicial, int COOFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo, [&] { EspelhoMFD_DLL(COOInicial, COOFinal, caminhoDLL(PathArquivo), {docTodos}); });
}

void TVOZaECF::PafMF_MFD_Espelho(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo,
                    [&] { EspelhoMFD_DLL(DataInicial, DataFinal, caminhoDLL(PathArquivo), {docTodos}); });
}

void TVOZaECF::PafMF_MFD_Cotepe1704(int COOInicial, int COOFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo, [&] {
        ArquivoMFD_DLL(COOInicial, COOFinal, caminhoDLL(PathArquivo), {docTodos}, finMFD, tpcCOO);
    });
}

void TVOZaECF::PafMF_MFD_Cotepe1704(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                    const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo,
                    [&] { ArquivoMFD_DLL(DataInicial, DataFinal, caminhoDLL(PathArquivo), {docTodos}, finMFD); });
}

void TVOZaECF::GerarNotaGaucha(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo)
{
    LeituraAssinada(PathArquivo,
                    [&] { ArquivoMFD_DLL(DataInicial, DataFinal, caminhoDLL(PathArquivo), {docTodos}, finTDM); });
}

void TVOZaECF::PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos)
{
    // An empty folder stays empty (the program's working folder), never the root.
    QString pasta = DirArquivos;
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    const QString formato = QStringLiteral("dd/MM/yyyy");
    Rotulo("PafMF_GerarCAT52( " + DataInicial.toString(formato).toUtf8() + " , " +
           DataFinal.toString(formato).toUtf8() + " , " + pasta.toUtf8() + " )");
    // No serial number: the driver takes the printer's own.
    fsECF->PafMF_GerarCAT52(DataInicial, DataFinal, pasta, QString());
}

// --- the binary memory images ----------------------------------------------------------------------------

void TVOZaECF::ExigeAtivo()
{
    if (!fsAtivo)
        throw EVOZaECFNaoInicializado(QStringLiteral("Componente VOZaECF não está Ativo"));
}

// The image stays as the library wrote it; its EAD goes to the file of the same name with the
// extension ".TXT", which is replaced whole (its folder is the image's, never created here).
void TVOZaECF::GravarEADAoLado(const QString& Imagem)
{
    const QString ead = EADEmUso()->CalcularEADArquivo(Imagem);
    const QFileInfo info(Imagem);
    const QString nome = info.fileName();
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    const QString lado = info.path() + QLatin1Char('/') + (ponto > 0 ? nome.left(ponto) : nome) + QStringLiteral(".TXT");
    const int erro = plat::GravarAtomicamente(lado, "EAD" + ead.toLatin1() + "\r\n", true);
    if (erro != 0)
        throw EVOZaEADException(QStringLiteral("Erro ao gravar o arquivo: ") + lado + QStringLiteral(" (") +
                                QString::fromLocal8Bit(std::strerror(erro)) + QLatin1Char(')'));
}

void TVOZaECF::PafMF_ArqMF_Binario(const QString& APathArquivo, bool Assinar)
{
    ExigeAtivo();
    ArquivoMF_Binario_DLL(caminhoDLL(APathArquivo));
    if (!QFileInfo::exists(APathArquivo))
        throw EVOZaEADException(QStringLiteral("Arquivo MF: \"%1\" não foi gerado").arg(APathArquivo));
    if (Assinar)
        GravarEADAoLado(APathArquivo);
}

void TVOZaECF::PafMF_ArqMFD_Binario(const QString& APathArquivo, const QDateTime& DataInicial,
                                    const QDateTime& DataFinal, bool Assinar)
{
    ExigeAtivo();
    if (DataInicial.isValid() && DataFinal.isValid())
        ArquivoMFD_Binario_DLL(caminhoDLL(APathArquivo), DataInicial, DataFinal);
    else
        ArquivoMFD_Binario_DLL(caminhoDLL(APathArquivo));
    if (!QFileInfo::exists(APathArquivo))
        throw EVOZaEADException(QStringLiteral("Arquivo MFD: \"%1\" não foi gerado").arg(APathArquivo));
    if (Assinar)
        GravarEADAoLado(APathArquivo);
}
