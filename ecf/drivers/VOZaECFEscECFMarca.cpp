/*
 * Adapts the ESC/ECF driver to the printer's maker, picked by searching the brand name for a key
 * word. Free functions choose the line break and tag rules, and the driver's members pass them its
 * own brand and device. A second part keeps the answer memory on file and drops it when the
 * printer's gross sales no longer match the saved figure. Exports borrow the maker's own driver:
 * create it, deactivate this one, export, destroy it, restore the device and reactivate. The last
 * part is a protocol that sends commands through a library call instead of the port and splits the
 * text answer into the response object.
 */
#include "VOZaECFEscECFMarca.h"

#include "VOZaECFBematech.h"
#include "VOZaECFDaruma.h"
#include "VOZaECFEpson.h"
#include "VOZaECFEscECF.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFBibliotecaFabricante.h>
#include <VOZaECFClass.h>
#include <VOZaECFTipos.h>
#include <VOZaInformacoes.h>

#include <QFile>
#include <QFileInfo>

#include <exception>

#include <fcntl.h>
#include <unistd.h>

// Only the brand is upper-cased, so Palavra must be given in capitals: "Abc Ltda" contains "ABC"
// but would never contain "Abc".
bool MarcaEscECFContem(const QString& MarcaECF, const char* Palavra)
{
    return MarcaECF.toUpper().contains(QLatin1String(Palavra));
}

// Gives each bare LF a CR in front, so "A", LF, "B" becomes "A", CR, LF, "B". An LF behind an ESC
// is raw data, as TraduzirTagBlocoEscECF marks it, and gets no CR.
QByteArray AjustarQuebrasLinhaEscECF(const QByteArray& Texto, const QString& MarcaECF, bool PortaBiblioteca)
{
    // These texts go out untouched, any ESC marks included; the second brand does so only when the
    // port is not a library.
    if (MarcaEscECFDaruma(MarcaECF) || (MarcaEscECFEpson(MarcaECF) && !PortaBiblioteca))
        return Texto;
    const bool bematech = MarcaEscECFBematech(MarcaECF);
    QByteArray r;
    // Each LF adds at most one byte, so this size is never exceeded.
    r.reserve(Texto.size() + Texto.count('\n'));
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const char c = Texto[i];
        if (c == '\n') {
            // The test looks at the source text, not at r, and the i == 0 part keeps it from
            // reading before the first byte.
            if (i == 0 || Texto[i - 1] != '\x1B')
                r += '\r';
            else if (bematech)
                r.chop(1);
        }
        r += c;
    }
    return r;
}

// The brands are tried in this order and the first match wins, so a name holding two key words
// follows the earlier branch.
QByteArray TraduzirTagEscECF(const QString& MarcaECF, const QByteArray& ATag, TVOZaECFClass* ECF)
{
    if (MarcaEscECFBematech(MarcaECF))
        return TraduzirTagBematech(ATag);
    if (MarcaEscECFEpson(MarcaECF))
        return TraduzirTagEpson(ATag, ECF);
    if (MarcaEscECFDaruma(MarcaECF))
        return TraduzirTagDaruma(ATag);
    // The qualified name calls the base version directly. A virtual call would land in
    // TVOZaECFEscECF::TraduzirTag, which calls this function again without end.
    return ECF->TVOZaECFClass::TraduzirTag(ATag);
}

// Translates the block by brand, then puts an ESC before each control byte that must reach the
// printer as data: 41 0A becomes 41 1B 0A. AjustarQuebrasLinhaEscECF relies on that mark to leave
// the LF of binary content alone.
QByteArray TraduzirTagBlocoEscECF(const QString& MarcaECF, const QByteArray& ATag, const QByteArray& Conteudo,
                                  TVOZaECFClass* ECF)
{
    QByteArray r;
    if (MarcaEscECFBematech(MarcaECF))
        r = TraduzirTagBlocoBematech(ATag, Conteudo, ECF);
    else if (MarcaEscECFEpson(MarcaECF))
        r = TraduzirTagBlocoEpson(ATag, Conteudo, ECF);
    else if (MarcaEscECFDaruma(MarcaECF))
        r = TraduzirTagBlocoDaruma(ATag, Conteudo, ECF);
    else
        r = ECF->TVOZaECFClass::TraduzirTagBloco(ATag, Conteudo);
    // This brand's block is returned as translated; AjustarQuebrasLinhaEscECF does not touch its
    // texts either, so no mark is needed.
    if (MarcaEscECFDaruma(MarcaECF))
        return r;
    const bool epson = MarcaEscECFEpson(MarcaECF);
    QByteArray escapado;
    // Room for the worst case, in which every byte takes an ESC.
    escapado.reserve(r.size() * 2);
    for (const char c : r) {
        if (c == '\0' || c == '\n' || (epson && c == '\r'))
            escapado += '\x1B';
        escapado += c;
    }
    return escapado;
}

// An unknown total on either side, not saved or not readable from the printer, counts as no match,
// so CarregarArqMemoria then clears the memory.
bool MemoriaEscECFValida(const TVOZaInformacoes& Memoria, const std::optional<plat::Decimal>& VendaBrutaECF)
{
    const TVOZaInformacao* venda = Memoria.FindFieldByName(QStringLiteral("VendaBruta"));
    if (!venda || !VendaBrutaECF)
        return false;
    return venda->AsFloat() == *VendaBrutaECF;
}

void GuardarVendaBrutaEscECF(TVOZaInformacoes& Memoria, const plat::Decimal& VendaBruta)
{
    // Stored as whole hundredths without a decimal mark: 1500.00 becomes "150000". Rounding comes
    // before parteInteira, which would otherwise drop the fraction: 12.345 gives 1234.5 and is
    // kept as 1235, not 1234.
    const plat::Decimal centavos =
        (VendaBruta * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima);
    Memoria.AddField(QStringLiteral("VendaBruta"), QString::number(centavos.parteInteira()));
}

void GravarArqMemoriaEscECF(const TVOZaInformacoes& Memoria, const QString& Arquivo)
{
    // The save keeps the mode of the file it replaces, so a file born owner-only stays so and no
    // copy of the receipt is ever readable by others, not even for a moment.
    if (!QFileInfo::exists(Arquivo)) {
        // O_EXCL makes the call fail if the file has appeared since the check, so nothing existing
        // is opened; the permissions set below then apply to that file.
        const int fd = ::open(QFile::encodeName(Arquivo).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // Narrows a file that already existed before the new content goes in; the second call, after
    // the save, covers a file put in its place.
    QFile::setPermissions(Arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Memoria.SaveToFile(Arquivo);
    QFile::setPermissions(Arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// --- the driver's brand operations ----------------------------------------------------------------

bool TVOZaECFEscECF::IsBematech() const
{
    return MarcaEscECFBematech(fsMarcaECF);
}

bool TVOZaECFEscECF::IsDaruma() const
{
    return MarcaEscECFDaruma(fsMarcaECF);
}

bool TVOZaECFEscECF::IsEpson() const
{
    return MarcaEscECFEpson(fsMarcaECF);
}

QByteArray TVOZaECFEscECF::AjustarQuebrasLinha(const QByteArray& Texto) const
{
    // With no device assigned the port counts as not being a library one.
    return AjustarQuebrasLinhaEscECF(Texto, fsMarcaECF, fpDevice && fpDevice->IsDLLPort());
}

QByteArray TVOZaECFEscECF::TraduzirTag(const QByteArray& ATag)
{
    return TraduzirTagEscECF(fsMarcaECF, ATag, this);
}

QByteArray TVOZaECFEscECF::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    return TraduzirTagBlocoEscECF(fsMarcaECF, ATag, Conteudo, this);
}

// --- the answer memory -----------------------------------------------------------------------------

void TVOZaECFEscECF::SalvarArqMemoria(bool ForcarVendaBruta)
{
    // An entry already present is kept unless ForcarVendaBruta asks for a new reading. Without a
    // file name the total is still updated in memory, but nothing is written.
    TVOZaInformacoes& memoria = *RespostasComando();
    if (ForcarVendaBruta || !memoria.FieldExists(QStringLiteral("VendaBruta"))) {
        // Without the gross sales the entry keeps its old value; the next activation then decides.
        try {
            GuardarVendaBrutaEscECF(memoria, GetVendaBruta());
        } catch (const std::exception&) {
        }
    }
    if (!fsArqMemoria.isEmpty())
        GravarArqMemoriaEscECF(memoria, fsArqMemoria);
}

void TVOZaECFEscECF::CarregarArqMemoria()
{
    // With no file to load, the answers already in memory go through the same check.
    TVOZaInformacoes& memoria = *RespostasComando();
    if (!fsArqMemoria.isEmpty() && QFileInfo::exists(fsArqMemoria))
        memoria.LoadFromFile(fsArqMemoria);
    // The memory still speaks of the printer's running receipt only while no sale was registered
    // since it was saved.
    std::optional<plat::Decimal> vendaBruta;
    // The printer is asked only when there is a saved total to compare; without one the memory is
    // cleared anyway.
    if (memoria.FieldExists(QStringLiteral("VendaBruta"))) {
        try {
            vendaBruta = GetVendaBruta();
        } catch (const std::exception&) {
        }
    }
    // A failed reading leaves vendaBruta empty and so ends here too. Only the memory is cleared;
    // the file stays as it is.
    if (!MemoriaEscECFValida(memoria, vendaBruta))
        memoria.Clear();
}

// --- the exports delegated to the maker's own driver -----------------------------------------------

std::unique_ptr<TVOZaECFClass> TVOZaECFEscECF::CriarECFClassPorMarca()
{
    // The maker driver takes the component's one device and resets its line settings while being
    // created; what the user configured for this printer is kept here and given back afterwards.
    fsDevicePorta = fpDevice->Porta();
    fsDeviceParams = fpDevice->ParamsString();
    std::unique_ptr<TVOZaECFClass> ecf;
    if (IsBematech()) {
        ecf = std::make_unique<TVOZaECFBematech>(Owner());
    } else if (IsDaruma()) {
        ecf = std::make_unique<TVOZaECFDaruma>(Owner());
        // Set after the driver is created, since its creation resets the line settings and would
        // undo an earlier value.
        fpDevice->SetBaud(115200);
    } else if (IsEpson()) {
        ecf = std::make_unique<TVOZaECFEpson>(Owner());
        // The device is closed before its port is changed.
        fpDevice->Desativar();
        fpDevice->SetPorta(QStringLiteral("USB"));
        fpDevice->SetBaud(115200);
    }
    // No maker driver exists for this brand and the device was not altered, so the kept settings
    // are dropped; the null result makes ExportarPorMarca take the base path.
    if (!ecf) {
        fsDevicePorta.clear();
        fsDeviceParams.clear();
        return nullptr;
    }
    ecf->SetPathDLL(PathDLL());
    ecf->SetArqLOG(ArqLOG());
    return ecf;
}

// Undoes CriarECFClassPorMarca, and the order matters: the maker driver goes first, the device is
// closed, port and parameters are put back, and only then does this driver activate with them.
void TVOZaECFEscECF::DestruirECFClassPorMarca(std::unique_ptr<TVOZaECFClass> AECF)
{
    AECF.reset();
    if (fpDevice->Ativo())
        fpDevice->Desativar();
    fpDevice->SetPorta(fsDevicePorta);
    fpDevice->SetParamsString(fsDeviceParams);
    fsDevicePorta.clear();
    fsDeviceParams.clear();
    Ativar();
}

// Runs Exportar on the maker's driver, or Base when there is none. Base runs with this driver's
// activation unchanged, so nothing has to be restored afterwards.
void TVOZaECFEscECF::ExportarPorMarca(const std::function<void(TVOZaECFClass*)>& Exportar,
                                      const std::function<void()>& Base)
{
    std::unique_ptr<TVOZaECFClass> ecf = CriarECFClassPorMarca();
    if (!ecf) {
        Base();
        return;
    }
    // The exception is held back so that the device is restored first, then thrown on to the
    // caller. Desativar is inside the try, so its failure takes the same way.
    std::exception_ptr erro;
    try {
        Desativar();
        Exportar(ecf.get());
    } catch (...) {
        erro = std::current_exception();
    }
    // The printer is always given back; a failed reactivation is what the caller must hear of.
    DestruirECFClassPorMarca(std::move(ecf));
    if (erro)
        std::rethrow_exception(erro);
}

void TVOZaECFEscECF::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos)
{
    // Capturing by reference is sound because ExportarPorMarca runs the chosen function before it
    // returns. The base call is qualified, as a virtual one would come back to this method; the
    // exports below follow the same pattern.
    ExportarPorMarca([&](TVOZaECFClass* ecf) { ecf->EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos); },
                     [&] { TVOZaECFClass::EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos); });
}

void TVOZaECFEscECF::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos)
{
    ExportarPorMarca([&](TVOZaECFClass* ecf) { ecf->EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos); },
                     [&] { TVOZaECFClass::EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos); });
}

void TVOZaECFEscECF::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade)
{
    ExportarPorMarca(
        [&](TVOZaECFClass* ecf) { ecf->ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade); },
        [&] { TVOZaECFClass::ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade); });
}

void TVOZaECFEscECF::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                                    TVOZaECFTipoContador TipoContador)
{
    ExportarPorMarca(
        [&](TVOZaECFClass* ecf) {
            ecf->ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador);
        },
        [&] { TVOZaECFClass::ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador); });
}

void TVOZaECFEscECF::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    ExportarPorMarca([&](TVOZaECFClass* ecf) { ecf->ArquivoMF_Binario_DLL(NomeArquivo); },
                     [&] { TVOZaECFClass::ArquivoMF_Binario_DLL(NomeArquivo); });
}

void TVOZaECFEscECF::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                            const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    ExportarPorMarca([&](TVOZaECFClass* ecf) { ecf->ArquivoMFD_Binario_DLL(Tipo, NomeArquivo, StrInicial, StrFinal); },
                     [&] { TVOZaECFClass::ArquivoMFD_Binario_DLL(Tipo, NomeArquivo, StrInicial, StrFinal); });
}

void TVOZaECFEscECF::PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos,
                                      const QString& NumeroSerie)
{
    // The serial number is read now, while this driver still holds the printer; inside
    // ExportarPorMarca it is deactivated before the export runs.
    const QString serie = NumeroSerie.isEmpty() ? GetNumSerie() : NumeroSerie;
    ExportarPorMarca([&](TVOZaECFClass* ecf) { ecf->PafMF_GerarCAT52(DataInicial, DataFinal, DirArquivos, serie); },
                     [&] { TVOZaECFClass::PafMF_GerarCAT52(DataInicial, DataFinal, DirArquivos, serie); });
}

// --- the library transport -------------------------------------------------------------------------

TVOZaECFEscECFProtocoloEpsonDLL::TVOZaECFEscECFProtocoloEpsonDLL(TVOZaECFEscECF* AECFEscECF)
    : TVOZaECFEscECFProtocolo(AECFEscECF),
      fsBiblioteca(std::make_unique<TVOZaECFBibliotecaFabricante>(AECFEscECF, QStringLiteral("InterfaceEpson.dll")))
{
    // Ties the function pointers used by the methods below to the library's exports; the names
    // must match those exports exactly.
    fsBiblioteca->Vincular(xEPSON_Serial_Abrir_Porta, "EPSON_Serial_Abrir_Porta");
    fsBiblioteca->Vincular(xEPSON_Serial_Fechar_Porta, "EPSON_Serial_Fechar_Porta");
    fsBiblioteca->Vincular(xEPSON_Send_From_FileEX, "EPSON_Send_From_FileEX");
}

void TVOZaECFEscECFProtocoloEpsonDLL::Ativar()
{
    fpECFEscECF->SetPaginaDeCodigo(852);
    fpECFEscECF->GravaLog("   xEPSON_Serial_Abrir_Porta( 115200, 0 )");
    // Any result but 0 is a failure and throws before AtivarBase, so the driver is not activated
    // over a port that did not open.
    const int r = xEPSON_Serial_Abrir_Porta(115200, 0);
    if (r != 0)
        throw EVOZaECFErro(QStringLiteral("Erro: %1 ao abrir a Porta: %2, usando: InterfaceEpson.dll")
                               .arg(r)
                               .arg(fpECFEscECF->Device()->Porta()));
    fpECFEscECF->AtivarBase();
}

void TVOZaECFEscECFProtocoloEpsonDLL::Desativar()
{
    fpECFEscECF->GravaLog("   xEPSON_Serial_Fechar_Porta");
    // A failed close throws before the base Desativar runs.
    const int r = xEPSON_Serial_Fechar_Porta();
    if (r != 0)
        throw EVOZaECFErro(QStringLiteral("Erro: %1 ao Fechar a PortaPorta: %2, usando: InterfaceEpson.dll")
                               .arg(r)
                               .arg(fpECFEscECF->Device()->Porta()));
    TVOZaECFEscECFProtocolo::Desativar();
}

// Sends one command through the library and fills the response object from the text it returns. An
// empty ACmd sends the command already prepared in EscECFComando.
QByteArray TVOZaECFEscECFProtocoloEpsonDLL::EnviaComando_ECF(const QByteArray& ACmd)
{
    TVOZaECFEscECFComando* comando = fpECFEscECF->EscECFComando();
    TVOZaECFEscECFResposta* resposta = fpECFEscECF->EscECFResposta();
    if (!ACmd.isEmpty())
        comando->SetComandoTexto(ACmd);
    resposta->Clear(true);

    const QByteArray linha = comando->LinhaDLL();
    fpECFEscECF->GravaLog("   xEPSON_Send_From_FileEX -> " + linha, true);
    // Sizes and zeroes the buffer for each command, so no bytes of an earlier, longer answer
    // remain. The length search is bounded by the buffer size and stops at the first NUL.
    BufferOut.fill('\0', 65537);
    const int codigo = xEPSON_Send_From_FileEX(linha.constData(), BufferOut.data());
    fpECFEscECF->SetComandoEnviado(linha);
    QByteArray retorno(BufferOut.constData(), qstrnlen(BufferOut.constData(), BufferOut.size()));
    while (retorno.endsWith(' '))
        retorno.chop(1);
    fpECFEscECF->SetRespostaComando(retorno);
    fpECFEscECF->GravaLog("      Resp: " + QByteArray::number(codigo) + "  Retorno:" + retorno, true);

    // An error code with text is not refused here: the text carries the printer's own status,
    // which is judged below.
    if (codigo != 0 && retorno.isEmpty())
        throw EVOZaECFErro(QStringLiteral("Erro: %1 ao executar EPSON_Send_From_FileEX").arg(codigo));
    // The answer is CAT, four RET bytes and then the BRS data, separated by "|". Fewer than five
    // fields cannot fill CAT and RET.
    const QList<QByteArray> campos = retorno.split('|');
    if (campos.size() < 5)
        throw EVOZaECFCMDInvalido(QStringLiteral("Resposta Inválida de EPSON_Send_From_FileEX"));
    resposta->SetCAT(quint8(campos[0].trimmed().toInt()));
    resposta->RET().SetBytes(quint8(campos[1].trimmed().toInt()), quint8(campos[2].trimmed().toInt()),
                             quint8(campos[3].trimmed().toInt()), quint8(campos[4].trimmed().toInt()));
    // Finds the fifth "|", because BRS holds separators of its own and must stay whole: in
    // "0|0|0|0|0|A|B" it is at position 9 and BRS is "A|B". With only four separators the search
    // gives -1 and BRS is empty.
    qsizetype inicio = -1;
    for (int i = 0; i < 5 && inicio < retorno.size(); ++i) {
        inicio = retorno.indexOf('|', inicio + 1);
        if (inicio < 0)
            break;
    }
    const QByteArray brs = inicio < 0 ? QByteArray() : retorno.mid(inicio + 1);
    resposta->SetBRS(brs);
    TVOZaECFEscECFResposta::SepararCampos(brs, resposta->Params());

    if (resposta->CAT() != 0) {
        const QString erro = QStringLiteral("Erro retornado pela Impressora: ") + fpECFEscECF->ModeloStr() +
                             QStringLiteral("\r\n\r\n") + fpECFEscECF->DescricaoErro();
        // Category 12 is left to TrataSemPapel; if that returns, the answer is still given back to
        // the caller. Every other nonzero category throws.
        if (resposta->CAT() == 12)
            fpECFEscECF->TrataSemPapel();
        else
            throw EVOZaECFSemResposta(erro);
    } else {
        // The pause between commands applies only after a success.
        plat::Esperar(fpECFEscECF->IntervaloAposComando());
    }
    return retorno;
}

bool TVOZaECFEscECFProtocoloEpsonDLL::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    Q_UNUSED(Retorno);
    Q_UNUSED(TempoLimite);
    // The library call hands over the whole answer at once, so there is never more to read or a
    // time limit to extend.
    return true;
}
