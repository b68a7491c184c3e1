// The Daruma driver's maker library (DarumaFrameWork): loading, its settings for this printer, and
// the files it makes (the MFD mirror, the legal files on line and off line, CAT52, the binary
// downloads), the promotional bitmap and the application's identification.
//
// The library is told to write in a private folder of this system (mode 0700, removed afterwards),
// never in the user's folder: it would leave its own files there, and the driver would have to
// delete them. The file asked for is copied over the requested name, and nothing else in the
// user's folder is touched; the off-line readings' three input files are copied in first.
#include "VOZaECFDaruma.h"

#include <VOZaDevice.h>
#include <VOZaECFDono.h>
#include <VOZaECFTipos.h>

#include <PastaPrograma.h>
#include <Relogio.h>
#include <TextoAnsi.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace daruma {

namespace {

// The order matters: ArquivoTextoDLL builds its three input paths in this order and passes them as
// the last three arguments of the off-line report. The same names are also left out when the
// library's own files are copied to the user, so a name added here has to suit both uses and the
// fixed size of three there.
const char* const entradasOffline[] = {"Daruma.mf", "Daruma.mfd", "Daruma.inf"};

QByteArray aspas(const QByteArray& t)
{
    return '"' + t + '"';
}

QString aspas(const QString& t)
{
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Pads with zeros on the left but does not cut: 42 with a width of 6 gives "000042", while 1234567
// keeps its seven digits.
QByteArray digitos(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

// The requested file's folder; an empty name is the working folder.
QString PastaDe(const QString& arquivo)
{
    // The date-range legal files may come with an empty name, which ArquivoMFD_DLL leaves empty on
    // purpose so that it ends up here.
    if (arquivo.isEmpty())
        return QDir::currentPath();
    // The last part of the path counts as the file name and is dropped: "/home/u/x.txt" gives
    // "/home/u".
    return QFileInfo(arquivo).absolutePath();
}

// The library's kind of a legal file; Sintegra and SPED only by dates.
QByteArray TipoArquivoDaruma(TVOZaECFFinalizaArqMFD Finalidade, bool PorData)
{
    // Runs before the library is loaded, so a purpose that is refused costs nothing: the port is
    // still open and the driver still active. The returned text is both an argument of the report
    // call and a piece of the file name expected from it.
    switch (Finalidade) {
    case finMF: return "MF";
    case finMFD: return "MFD";
    case finTDM: return "TDM";
    case finNFP: return "NFP";
    case finNFPTDM: return "NFPTDM";
    case finSintegra:
    case finSPED:
        if (!PorData)
            throw EVOZaECFErro(
                QStringLiteral("Finalidades SINTEGRA e SPED somente podem ser utilizadas por DATA DE MOVIMENTO"));
        return Finalidade == finSintegra ? "SINTEGRA" : "SPED";
    default:
        throw EVOZaECFErro(QStringLiteral("Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM") +
                           (PorData ? QStringLiteral(", SINTEGRA, SPED") : QString()));
    }
}

}  // namespace

}  // namespace daruma

using namespace daruma;

// What one legal file or mirror needs: the requested name, the library's name for the file, and
// the call.
struct TVOZaECFDaruma::TArquivoDLL {
    // Absolute path of the requested file; it stays empty when a date-range legal file is asked
    // for without a name.
    QString destino;
    // Bare file name looked for in the private folder after the call, for example
    // "ATO_MF_DATA.TXT". It must match what the library writes, or the run ends as "não gerado".
    QString esperado;
    const char* funcao = nullptr;
    QString nomeMensagem;
    // Read by the report calls alone; the mirror leaves it empty.
    QByteArray tipoArquivo;
    // How inicio and fim are to be read. The mirror takes "1" for dates and "2" for COO; the
    // reports take "DATAM", "COO" or "CRZ".
    QByteArray tipoFaixa;
    // Already formatted for the call: six digits for a counter or a mirror date (ddMMyy), eight
    // for a report date (ddMMyyyy).
    QByteArray inicio;
    QByteArray fim;
    // False for the MFD mirror, true for a legal file; it selects the entry point, the copying of
    // the inputs and the error text.
    bool relatorio = false;
    // Read from the printer itself rather than from its binaries.
    bool online = false;
    // The driver's own activity before the call, kept for the error text: by the time that text is
    // built ExecutaDLL has already deactivated the driver.
    bool estavaAtivo = false;
    // The library writes files of its own names (NFP and CAT52): all of them go to the user's folder.
    bool arquivosDaBiblioteca = false;
};

// --- the library ---------------------------------------------------------------------------------------

QString TVOZaECFDaruma::DescricaoRetornoDLL(int Codigo)
{
    // Shared by the settings, the calls and the missing-file message. The callers treat 1 as the
    // one success, so 0 is an error like the negative codes; a code not listed, such as -11, falls
    // to the default text.
    switch (Codigo) {
    case 1: return QStringLiteral("Operação realizada com sucesso.");
    case 0: return QStringLiteral("Erro durante a execução.");
    case -1: return QStringLiteral("Erro do Método.");
    case -2: return QStringLiteral("Parâmetro incorreto.");
    case -3: return QStringLiteral("Alíquota (Situação tributária) não programada.");
    case -4: return QStringLiteral("Chave do Registry não encontrada.");
    case -5: return QStringLiteral("Erro ao Abrir a porta de Comunicação.");
    case -6: return QStringLiteral("Impressora Desligada.");
    case -7: return QStringLiteral("Erro no Número do Banco.");
    case -8: return QStringLiteral("Erro ao Gravar as informações no arquivo de Status ou de Retorno de Info.");
    case -9: return QStringLiteral("Erro ao Fechar a porta de Comunicação.");
    case -10: return QStringLiteral("O ECF não tem a forma de pagamento e não permite cadastrar esta forma.");
    case -12:
        return QStringLiteral("A função executou o comando porém o ECF sinalizou Erro, chame a "
                              "rStatusUltimoCmdInt_ECF_Daruma para identificar o Erro.");
    case -24: return QStringLiteral("Forma de Pagamento não Programada.");
    case -25: return QStringLiteral("Totalizador nao ECF Não Vinculado não Programado.");
    case -27: return QStringLiteral("Foi Detectado Erro ou Warning na Impressora.");
    case -28: return QStringLiteral("Time-Out.");
    case -40: return QStringLiteral("Tag XML Inválida.");
    case -50: return QStringLiteral("Problemas ao Criar Chave no Registry.");
    case -51: return QStringLiteral("Erro ao Gravar LOG.");
    case -52: return QStringLiteral("Erro ao abrir arquivo.");
    case -53: return QStringLiteral("Fim de arquivo.");
    case -60: return QStringLiteral("Erro na tag de formatação DHTML.");
    case -90: return QStringLiteral("Erro Configurar a Porta de Comunicação.");
    case -99: return QStringLiteral("Parâmetro inválido ou ponteiro nulo de parâmetro.");
    case -101:
    case -102: return QStringLiteral("Erro ao LER ou ESCREVER arquivo.");
    case -103: return QStringLiteral("Não foram encontradas as DLLs auxiliares (lebin.dll e LeituraMFDBin.dll)");
    case -104: return QStringLiteral("Data informada é inferior ao primeiro documento emitido");
    case -105: return QStringLiteral("Data informada é maior que a ultima redução Z impressa");
    case -106: return QStringLiteral("Nao possui movimento fiscal");
    case -107: return QStringLiteral("Porta de comunicação ocupada");
    case -110: return QStringLiteral("Indica que o GT foi atualizado no arquivo de registro do PAF");
    case -112: return QStringLiteral("O numero de serie ja existe no arquivo do PAF");
    case -113: return QStringLiteral("ECF conectado nao cadastrado no arquivo do PAF");
    case -114: return QStringLiteral("MFD Danificada");
    case -115: return QStringLiteral("Erro ao abrir arquivos .idx/.dat/.mf");
    case -116: return QStringLiteral("Intervalo solicitado não é válido");
    case -117: return QStringLiteral("Impressora não identificada durante download dos binários");
    case -118: return QStringLiteral("Erro ao abrir porta serial");
    case -119: return QStringLiteral("Leitura dos binários abortada");
    default: return QStringLiteral("Erro desconhecido.");
    }
}

void TVOZaECFDaruma::CarregaFuncoesDLL()
{
    // The text is the exported name looked up in the library, without the leading x of the field.
    // The field's type in the header is the sole description of the signature here, so a wrong
    // parameter list there would compile and fail at the call. When one name is missing the
    // earlier pointers are already bound, which is why the callers go through LiberaDLL after a
    // failure too.
    fsBiblioteca.Vincular(xeCarregarBitmapPromocional_ECF_Daruma, "eCarregarBitmapPromocional_ECF_Daruma");
    fsBiblioteca.Vincular(xeDefinirModoRegistro_Daruma, "eDefinirModoRegistro_Daruma");
    fsBiblioteca.Vincular(xeDefinirProduto, "eDefinirProduto");
    fsBiblioteca.Vincular(xregAlterarValor_Daruma, "regAlterarValor_Daruma");
    fsBiblioteca.Vincular(xrGerarEspelhoMFD_ECF_Daruma, "rGerarEspelhoMFD_ECF_Daruma");
    fsBiblioteca.Vincular(xrGerarRelatorio_ECF_Daruma, "rGerarRelatorio_ECF_Daruma");
    fsBiblioteca.Vincular(xrGerarRelatorioOffline_ECF_Daruma, "rGerarRelatorioOffline_ECF_Daruma");
    fsBiblioteca.Vincular(xrEfetuarDownloadMF_ECF_Daruma, "rEfetuarDownloadMF_ECF_Daruma");
    fsBiblioteca.Vincular(xrEfetuarDownloadMFD_ECF_Daruma, "rEfetuarDownloadMFD_ECF_Daruma");
}

void TVOZaECFDaruma::LiberaDLL()
{
    fsBiblioteca.Liberar();
    // After the unload these addresses lead nowhere. They must also be null for the next load,
    // since binding leaves a pointer that is already set as it is and would keep the old address.
    xeCarregarBitmapPromocional_ECF_Daruma = nullptr;
    xeDefinirModoRegistro_Daruma = nullptr;
    xeDefinirProduto = nullptr;
    xregAlterarValor_Daruma = nullptr;
    xrGerarEspelhoMFD_ECF_Daruma = nullptr;
    xrGerarRelatorio_ECF_Daruma = nullptr;
    xrGerarRelatorioOffline_ECF_Daruma = nullptr;
    xrEfetuarDownloadMF_ECF_Daruma = nullptr;
    xrEfetuarDownloadMFD_ECF_Daruma = nullptr;
    // The library lets the serial port go a moment after it is unloaded.
    plat::Esperar(300);
}

void TVOZaECFDaruma::ConfiguraDLL(const QString& APasta)
{
    // The library takes plain char paths, so the folder is converted to the file system's
    // encoding. An empty argument selects the program folder.
    const QByteArray pasta = QFile::encodeName(APasta.isEmpty() ? plat::PastaPrograma() : APasta);
    // Stops at the first setting refused, so the later ones are not tried. With r = -2 the text
    // reads "Erro: -2 Parâmetro incorreto.", then "ao chamar:" and the call as written. The flag
    // pastas merely drops the blank after "ao chamar:".
    auto verifica = [](int r, const QByteArray& chamada, bool pastas) {
        if (r == 1)
            return;
        throw EVOZaECFErro(QStringLiteral("Erro: ") + QString::number(r) + QLatin1Char(' ') + DescricaoRetornoDLL(r) +
                           QStringLiteral("\r\nao chamar:") + (pastas ? QString() : QStringLiteral(" ")) +
                           QStringLiteral("\r\n") + QString::fromLatin1(chamada));
    };
    // separador: what follows the comma in the call's text.
    auto altera = [&](const char* chave, const QByteArray& valor, bool pastas = false, const char* separador = " ") {
        // The quotes and the separator belong to the message alone; the library receives the key
        // and the value bare. For the automatic control the text is xregAlterarValor_Daruma(
        // "ECF\ControleAutomatico", "1" ).
        const QByteArray chamada =
            "xregAlterarValor_Daruma( " + aspas(QByteArray(chave)) + "," + separador + aspas(valor) + " ) ";
        verifica(xregAlterarValor_Daruma(chave, valor.constData()), chamada, pastas);
    };

    verifica(xeDefinirModoRegistro_Daruma("2"), "xeDefinirModoRegistro_Daruma( \"2\" )", false);
    altera("START\\Produto", "ECF");
    altera("ECF\\ControleAutomatico", "1");
    // Port and speed are those of the driver's own device, so the library talks to the same
    // printer once the driver has let the port go.
    altera("ECF\\PortaSerial", fpDevice->Porta().toLatin1());
    // Written when the owning component works with the ESC/ECF model; for other models, or without
    // an owner, the key is left as it stands.
    if (fpDono && fpDono->ModeloComponente() == ecfEscECF)
        altera("ECF\\SCU\\Habilitar", "1");
    altera("ECF\\Velocidade", QByteArray::number(fpDevice->Baud()));
    // Both keys get the same folder, because the callers look for the result in one place only.
    // The two blanks given as separator change the error text, not the setting.
    altera("START\\LocalArquivos", pasta, true, "  ");
    altera("START\\LocalArquivosRelatorios", pasta, true);
}

// --- the common frame -----------------------------------------------------------------------------------

void TVOZaECFDaruma::ExecutaDLL(const QString& APasta, const char* AFuncao, const char* ANome,
                                const std::function<int()>& AChamada, const std::function<void()>& AColoca)
{
    // Taken before anything else, as the work below deactivates the driver and the closing step
    // needs to know whether to activate it again.
    const bool estavaAtivo = fpAtivo;
    try {
        // Loading stays outside Executa: if it fails, the driver has not been touched yet, and
        // letting go of what was already bound is enough.
        CarregaFuncoesDLL();
    } catch (...) {
        LiberaDLL();
        throw;
    }
    // Afterwards the library goes and the driver is as it was.
    fsBiblioteca.Executa(
        [&] {
            // The settings come while the driver is still active; one that is refused therefore
            // raises before the port is closed, and the closing step finds nothing to activate
            // again.
            ConfiguraDLL(APasta);
            // The library opens the serial port itself, so the driver has to give it up before the
            // call.
            Desativar();
            GravaLog(QByteArray("   x") + AFuncao);
            const int r = AChamada();
            // The file is placed after this test, so a call that fails copies nothing to the
            // user's folder. The placing also happens inside the guarded work: an error in it
            // still unloads the library and restores the driver.
            if (r != 1)
                throw EVOZaECFErro(QStringLiteral("Erro ao executar ") + QString::fromLatin1(ANome) +
                                   QStringLiteral(".\r\nCod.: ") + QString::number(r) + QLatin1Char(' ') +
                                   DescricaoRetornoDLL(r));
            if (AColoca)
                AColoca();
        },
        [&] {
            // The order is essential: the library may hold the port until it is unloaded and the
            // pause has passed, and Ativar needs that port. The test of fpAtivo avoids a second
            // activation when the work failed before Desativar.
            LiberaDLL();
            if (estavaAtivo && !fpAtivo)
                Ativar();
        });
}

// Common path of the mirror and the legal files: prepares the private folder, chooses one of three
// entry points and hands ExecutaDLL two lambdas, the call and the placing of its result.
void TVOZaECFDaruma::ArquivoTextoDLL(TArquivoDLL& A)
{
    const QString pastaUsuario = PastaDe(A.destino);
    // Must live until ExecutaDLL returns: the library writes in this folder and coloca reads from
    // it, and it goes away with this object.
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaDaruma"));
    // The closing slash lets the file names be appended directly, and the whole is kept in the
    // bytes the library expects.
    const QByteArray local = QFile::encodeName(pasta.caminho()) + '/';
    QByteArray entradas[3];
    for (int i = 0; i < 3; ++i) {
        entradas[i] = local + entradasOffline[i];
        // The printer's binaries the off-line reading works on, from the user's folder.
        const QString origem = pastaUsuario + QLatin1Char('/') + QLatin1String(entradasOffline[i]);
        // An input that does not exist is skipped without an error; its path is passed all the
        // same, and the library's result code tells whether it could work without it.
        if (A.relatorio && !A.online && QFile::exists(origem))
            TVOZaECFBibliotecaFabricante::Copia(origem, QFile::decodeName(entradas[i]));
    }
    // Kept outside the call's lambda so that coloca can quote it. Since coloca runs after a result
    // of 1, that is the code its message shows.
    int resultado = 0;
    // Goes to the log, where ExecutaDLL puts an x before it.
    const char* funcao = !A.relatorio ? "rGerarEspelhoMFD_ECF_Daruma"
                         : A.online       ? "rGerarRelatorio_ECF_Daruma"
                                          : "rGerarRelatorioOffline_ECF_Daruma";
    // Name for the error messages; the on-line report appears there with its x, the other two
    // without.
    const char* nome = A.relatorio && A.online ? "xrGerarRelatorio_ECF_Daruma" : funcao;
    // The entry points are still null when this lambda is built. It reaches them through the
    // object when it runs, after ExecutaDLL has loaded the library, so they must not be copied
    // into locals here.
    auto chamada = [&] {
        if (!A.relatorio)
            resultado = xrGerarEspelhoMFD_ECF_Daruma(A.tipoFaixa.constData(), A.inicio.constData(), A.fim.constData());
        else if (A.online)
            resultado = xrGerarRelatorio_ECF_Daruma(A.tipoArquivo.constData(), A.tipoFaixa.constData(),
                                                    A.inicio.constData(), A.fim.constData());
        else
            resultado = xrGerarRelatorioOffline_ECF_Daruma(A.tipoArquivo.constData(), A.tipoFaixa.constData(),
                                                           A.inicio.constData(), A.fim.constData(),
                                                           entradas[0].constData(), entradas[1].constData(),
                                                           entradas[2].constData());
        return resultado;
    };
    // Runs while the private folder still exists and before the library is unloaded.
    auto coloca = [&] {
        if (A.arquivosDaBiblioteca) {
            // Only what the library made: the inputs and its legal file's name stay behind.
            QStringList fora{A.esperado};
            for (const char* e : entradasOffline)
                fora << QLatin1String(e);
            // Names are compared without regard to case, as the library may write them in another
            // one. For an NFP file by dates the list holds ATO_NFP_DATA.TXT and the three inputs;
            // every other file found is copied under its own name.
            for (const QString& f : QDir(pasta.caminho()).entryList(QDir::Files))
                if (!fora.contains(f, Qt::CaseInsensitive))
                    TVOZaECFBibliotecaFabricante::Copia(pasta.arquivo(f), pastaUsuario + QLatin1Char('/') + f);
            // The search for the expected name below does not apply to this kind of result.
            return;
        }
        const QString gerado = pasta.arquivo(A.esperado);
        // A result of 1 does not prove that a file was written, so its presence is tested before
        // the copy.
        if (!QFile::exists(gerado)) {
            if (!A.relatorio)
                throw EVOZaECFErro(QStringLiteral("Erro na execução de rGerarEspelhoMFD_ECF_Daruma.\r\nArquivo: ") +
                                   aspas(A.esperado) + QStringLiteral(" não gerado"));
            throw EVOZaECFErro(QStringLiteral("Erro na execução de xrGerarRelatorio_ECF_Daruma.\r\nCod: ") +
                               QString::number(resultado) + QLatin1Char(' ') + DescricaoRetornoDLL(resultado) +
                               QStringLiteral("\r\nModo: ") +
                               (A.estavaAtivo ? QStringLiteral("On-Line") : QStringLiteral("Off-Line")) +
                               QStringLiteral("\r\nArquivo: ") + aspas(A.esperado) + QStringLiteral(" não gerado"));
        }
        // Here the library's fixed name is exchanged for the one the user asked for.
        TVOZaECFBibliotecaFabricante::Copia(gerado, A.destino);
    };
    ExecutaDLL(QFile::decodeName(local), funcao, nome, chamada, coloca);
}

void TVOZaECFDaruma::ArquivoBinarioDLL(const QByteArray& NomeArquivo, const char* ANome,
                                       const std::function<int(const QByteArray&)>& AChamada)
{
    // Made absolute before the library runs, so that the destination does not depend on the
    // working folder later on.
    const QString destino = QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    // The library gets just the base name: for "/tmp/a/mfd.bin" it is told "mfd.bin" and writes it
    // in the private folder that ConfiguraDLL has set.
    const QString nome = QFileInfo(destino).fileName();
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaDaruma"));
    // Removed before the download, so that after a failure no earlier file is left that could be
    // taken for the new one.
    QFile::remove(destino);
    const QByteArray funcao = QByteArray(ANome);
    // The encoded name is a temporary that lasts for the duration of the call, so AChamada must
    // not keep its pointer.
    ExecutaDLL(pasta.caminho(), ANome, ANome, [&] { return AChamada(QFile::encodeName(nome)); }, [&] {
        // A download that wrote nothing is no download: the caller would sign an absent file.
        const QString gerado = pasta.arquivo(nome);
        if (!QFile::exists(gerado))
            throw EVOZaECFErro(QStringLiteral("Erro na execução de ") + QString::fromLatin1(funcao) +
                               QStringLiteral(".\r\nArquivo: ") + aspas(nome) + QStringLiteral(" não gerado"));
        TVOZaECFBibliotecaFabricante::Copia(gerado, destino);
    });
}

// --- the files ------------------------------------------------------------------------------------------

void TVOZaECFDaruma::RelatorioTextoDLL(TArquivoDLL& A)
{
    // Fills in the two fields on the printer's state, which have to be read now because ExecutaDLL
    // closes the port later.
    A.relatorio = true;
    A.estavaAtivo = fpAtivo;
    // The driver can be inactive while the ESC/ECF component that owns it is connected; the
    // printer is then reachable too, and the report is read from it. In the remaining cases the
    // three binaries in the user's folder are the source.
    A.online = fpAtivo || (fpDono && fpDono->ModeloComponente() == ecfEscECF && fpDono->ComponenteAtivo());
    ArquivoTextoDLL(A);
}

void TVOZaECFDaruma::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                    const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    // The document filter has no effect: the mirror call has no parameter for it.
    Q_UNUSED(Documentos);
    TArquivoDLL a;
    a.destino = QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    a.esperado = QStringLiteral("Espelho_MFD.txt");
    a.tipoFaixa = "1";
    // Two-digit year for the mirror: day 5 of month 3 in year 31 gives "050331", where a legal
    // file would get "05032031".
    a.inicio = DataInicial.toString(QStringLiteral("ddMMyy")).toLatin1();
    a.fim = DataFinal.toString(QStringLiteral("ddMMyy")).toLatin1();
    ArquivoTextoDLL(a);
}

void TVOZaECFDaruma::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    TArquivoDLL a;
    a.destino = QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    a.esperado = QStringLiteral("Espelho_MFD.txt");
    // Marks the range as COO numbers, which are sent with at least six digits.
    a.tipoFaixa = "2";
    a.inicio = digitos(COOInicial, 6);
    a.fim = digitos(COOFinal, 6);
    ArquivoTextoDLL(a);
}

void TVOZaECFDaruma::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                                    TVOZaECFTipoContador TipoContador)
{
    Q_UNUSED(Documentos);
    TArquivoDLL a;
    // False refuses Sintegra and SPED, which go by dates; the refusal comes before any file or
    // port is touched.
    a.tipoArquivo = TipoArquivoDaruma(Finalidade, false);
    if (TipoContador == tpcCOO)
        a.tipoFaixa = "COO";
    else if (TipoContador == tpcCRZ)
        a.tipoFaixa = "CRZ";
    else
        throw EVOZaECFErro(QStringLiteral("Tipo de contador desconhecido, tipos válidos: CRZ, COO"));
    a.destino = QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    // Joined from kind and range: finMFD with COO gives "ATO_MFD_COO.TXT", finNFPTDM with CRZ
    // "ATO_NFPTDM_CRZ.TXT". By counters the NFP kinds too are expected under this single name.
    a.esperado =
        QStringLiteral("ATO_") + QString::fromLatin1(a.tipoArquivo + '_' + a.tipoFaixa) + QStringLiteral(".TXT");
    a.inicio = digitos(ContInicial, 6);
    a.fim = digitos(ContFinal, 6);
    RelatorioTextoDLL(a);
}

void TVOZaECFDaruma::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                    const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos,
                                    TVOZaECFFinalizaArqMFD Finalidade)
{
    Q_UNUSED(Documentos);
    TArquivoDLL a;
    a.tipoArquivo = TipoArquivoDaruma(Finalidade, true);
    // Sintegra and SPED have names of their own; the other kinds follow one pattern, finTDM giving
    // "ATO_TDM_DATA.TXT".
    if (Finalidade == finSintegra)
        a.esperado = QStringLiteral("SINTEGRA.TXT");
    else if (Finalidade == finSPED)
        a.esperado = QStringLiteral("SPED_DRM.TXT");
    else
        a.esperado = QStringLiteral("ATO_") + QString::fromLatin1(a.tipoArquivo) + QStringLiteral("_DATA.TXT");
    // For these two kinds the name in esperado turns from the file wanted into one that is left
    // behind.
    a.arquivosDaBiblioteca = Finalidade == finNFP || Finalidade == finNFPTDM;
    // An empty name must remain empty, since PastaDe turns it into the working folder.
    a.destino = NomeArquivo.isEmpty() ? QString() : QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    a.tipoFaixa = "DATAM";
    a.inicio = DataInicial.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    a.fim = DataFinal.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    RelatorioTextoDLL(a);
}

void TVOZaECFDaruma::PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                      const QString& DirArquivos, const QString& NumeroSerie)
{
    Q_UNUSED(NumeroSerie);
    // A legal file of the NFPTDM kind by dates, so its results keep the names the library gives
    // them. The serial number plays no part, and the document set is ignored further on.
    ArquivoMFD_DLL(DataInicial, DataFinal, QFile::encodeName(DirArquivos), {docTodos}, finNFPTDM);
}

void TVOZaECFDaruma::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                            const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    // COO is the starting value and serves the total download as well; a download by dates
    // replaces it.
    QByteArray faixa = "COO";
    // Passed on exactly as received, so the caller must already have put them in the form the
    // library wants for the chosen range.
    QByteArray inicio = StrInicial;
    QByteArray fim = StrFinal;
    if (Tipo == tdmfdData) {
        faixa = "DATAM";
    } else if (Tipo == tdmfdTotal) {
        // The whole memory is asked for as the full span of six-digit COO numbers, whatever limits
        // the caller gave.
        inicio = "000001";
        fim = "999999";
    }
    ArquivoBinarioDLL(NomeArquivo, "rEfetuarDownloadMFD_ECF_Daruma", [&](const QByteArray& nome) {
        return xrEfetuarDownloadMFD_ECF_Daruma(faixa.constData(), inicio.constData(), fim.constData(),
                                               nome.constData());
    });
}

void TVOZaECFDaruma::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    ArquivoBinarioDLL(NomeArquivo, "rEfetuarDownloadMF_ECF_Daruma",
                      [&](const QByteArray& nome) { return xrEfetuarDownloadMF_ECF_Daruma(nome.constData()); });
}

// --- the bitmap and the identification ------------------------------------------------------------------

void TVOZaECFDaruma::ProgramarBitmapPromocional(int AIndice, const QByteArray& APathArquivo,
                                                TVOZaAlinhamento AAlinhamento)
{
    // A printer without a detail memory is passed over in silence, before the arguments are looked
    // at.
    if (!fpMFD)
        return;
    const QString caminho = QFile::decodeName(APathArquivo);
    // This and the following checks come before the library is loaded, so a bad argument leaves
    // the port and the driver's activity alone.
    if (AIndice > 5)
        throw EVOZaECFErro(QStringLiteral("Posição do Bitmap dever ser um número entre 1 e 5."));
    if (caminho.trimmed().isEmpty())
        throw EVOZaECFErro(QStringLiteral("Caminho para o arquivo de imagem não foi informado."));
    if (!QFile::exists(caminho))
        throw EVOZaECFErro(QStringLiteral("Arquivo ") + aspas(caminho) + QStringLiteral(", não foi encontrado."));
    // Goes by the extension, in either case: "logo.bmp" and "LOGO.BMP" pass. The content is not
    // read here.
    if (QFileInfo(caminho).suffix().compare(QLatin1String("BMP"), Qt::CaseInsensitive) != 0)
        throw EVOZaECFErro(QStringLiteral("Arquivo ") + aspas(caminho) +
                           QStringLiteral(", deve ser um arquivo do tipo bitmap."));
    // Two digits, so position 3 is sent as "03".
    const QByteArray posicao = digitos(AIndice, 2);
    // Centred is one value; every other alignment is sent as the second.
    const QByteArray alinhamento = AAlinhamento == alCentro ? "000" : "001";
    // The image is read and no file is expected back, so there is neither a private folder nor a
    // placing step.
    ExecutaDLL(plat::PastaPrograma(), "eCarregarBitmapPromocional_ECF_Daruma", "eCarregarBitmapPromocional_ECF_Daruma",
               [&] {
                   return xeCarregarBitmapPromocional_ECF_Daruma(APathArquivo.constData(), posicao.constData(),
                                                                 alinhamento.constData());
               });
}

void TVOZaECFDaruma::IdentificaPAFDLL(const QString& NomeVersao, const QString& MD5)
{
    // The printer has the identification already; the library's copy is only for its own reports.
    try {
        // Does not go through ExecutaDLL: writing settings needs no port, so the driver stays
        // active and keeps it.
        CarregaFuncoesDLL();
        ConfiguraDLL(plat::PastaPrograma());
        // The array owns the converted texts, which keeps the pointers given to the library valid
        // during the loop. The MD5 goes to the first message and the name with version to the
        // second.
        const struct {
            const char* chave;
            QByteArray valor;
        } mensagens[] = {{"ECF\\MensagemApl1", plat::TextoParaAnsi(MD5)},
                         {"ECF\\MensagemApl2", plat::TextoParaAnsi(NomeVersao)}};
        for (const auto& m : mensagens) {
            const int r = xregAlterarValor_Daruma(m.chave, m.valor.constData());
            // The first refusal ends the loop: when the MD5 is not accepted, the second text is
            // not tried.
            if (r != 1)
                throw EVOZaECFErro(
                    QStringLiteral("Erro: ") + QString::number(r) + QStringLiteral(" ao chamar: \r\n") +
                    QString::fromLatin1("xregAlterarValor_Daruma( " + aspas(QByteArray(m.chave)) + ",  " +
                                        aspas(m.valor) + " )"));
        }
    } catch (const std::exception& e) {
        // Logged and not raised, so the caller's identification goes on without the library's
        // copy.
        GravaLog(QByteArray("   ") + e.what());
    }
    // Reached after success and after a logged failure alike, so the next operation starts with a
    // fresh load.
    LiberaDLL();
}
