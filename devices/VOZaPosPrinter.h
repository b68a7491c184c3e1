#pragma once
// The POS printer: takes 8-bit text in the tag markup, converts it to the printer's code page,
// translates the tags into the commands of the selected dialect and sends the bytes through its
// port. Every receipt, bill and kitchen order of the program goes through Imprimir.
#include "VOZaComponent.h"
#include "VOZaPosPrinterClass.h"
#include "VOZaPosPrinterTipos.h"
#include "VOZaTagProcessor.h"

#include <Abortar.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TVOZaDevice;
class TVOZaPosPrinterHook;

class EPosPrinterException : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// The lines waiting to be printed: Imprimir puts them in front of its text. Lines are 8-bit text in
// the program's ANSI code page (Windows-1252). Every change is reported to OnMudou.
class TVOZaPosBuffer {
public:
    void Add(const QByteArray& ALinha);
    void Add(const QString& ALinha);  // converted to ANSI
    void Insert(int AIndex, const QByteArray& ALinha);
    void Delete(int AIndex);
    void Clear();
    // Replaces every line at once (one change).
    void SetLinhas(const QList<QByteArray>& ALinhas);
    // Removes the first ACount lines (one change).
    void RemoverPrimeiras(int ACount);

    int Count() const { return int(m_linhas.size()); }
    const QByteArray& operator[](int i) const { return m_linhas.at(i); }
    const QList<QByteArray>& Linhas() const { return m_linhas; }

    std::function<void()> OnMudou;

private:
    void mudou();
    QList<QByteArray> m_linhas;
};

class TVOZaPosPrinter : public TVOZaComponent {
    Q_OBJECT
public:
    // ALogLine: one log line; Tratado true suppresses the file log (or, for a transmission, the send).
    using TEventoTratado = std::function<void(const QByteArray& ALogLine, bool& Tratado)>;

    explicit TVOZaPosPrinter(QObject* AOwner = nullptr);
    ~TVOZaPosPrinter() override;

    // --- settings --------------------------------------------------------------------------------

    TVOZaPosPrinterModelo Modelo() const { return m_modelo; }
    // Deactivates the printer and replaces the dialect object.
    void SetModelo(TVOZaPosPrinterModelo AValue);

    QString Porta() const;
    void SetPorta(const QString& AValue);
    TVOZaDevice* Device() const { return m_device; }

    TVOZaPosPaginaCodigo PaginaDeCodigo = TVOZaPosPaginaCodigo::pc850;
    int ColunasFonteNormal = 48;
    quint8 EspacoEntreLinhas = 0;  // sent at initialisation; 0 = the printer's default spacing
    TVOZaECFConfigBarras ConfigBarras;
    TVOZaConfigQRCode ConfigQRCode;
    TVOZaConfigLogo ConfigLogo;
    TVOZaConfigGaveta ConfigGaveta;
    TVOZaConfigModoPagina ConfigModoPagina;
    int LinhasEntreCupons = 0;  // lines fed before every cut and by "</pular_linhas>"
    bool CortaPapel = true;     // false: the cut tags only feed
    TVOZaPosTipoCorte TipoCorte = TVOZaPosTipoCorte::ctTotal;
    // The buffer prints itself as soon as it holds more lines than this; 0 = never.
    int LinhasBuffer = 0;
    // Open the port for each transmission and close it after; printing is allowed while inactive.
    bool ControlePorta = false;
    // Imprimir reads the status first and refuses to print on a fault.
    bool VerificarImpressora = false;
    QString ArqLOG;  // log file; empty = none
    TEventoTratado OnGravarLog;
    // Receives each byte string before it is sent; Tratado true: the handler sent it.
    TEventoTratado OnEnviarStringDevice;

    bool TraduzirTags() const { return m_tags.TraduzirTags; }
    void SetTraduzirTags(bool AValue) { m_tags.TraduzirTags = AValue; }
    bool IgnorarTags() const { return m_tags.IgnorarTags; }
    void SetIgnorarTags(bool AValue) { m_tags.IgnorarTags = AValue; }

    // --- state -----------------------------------------------------------------------------------

    TVOZaPosPrinterClass& PosPrinter() const { return *m_posPrinter; }
    bool Ativo() const { return m_ativo; }
    void SetAtivo(bool AValue);
    // The initialise command has gone out since the port was opened.
    bool Inicializada() const { return m_inicializada; }
    bool ModoPagina() const { return m_modoPagina; }
    TVOZaPosFonte FonteStatus{TVOZaPosTipoFonte::ftNormal};
    TVOZaPosTipoAlinhamento Alinhamento = TVOZaPosTipoAlinhamento::alEsquerda;
    TVOZaPosBuffer& Buffer() { return m_buffer; }
    const QStringList& TagsNaoSuportadas() const { return m_posPrinter->TagsNaoSuportadas; }

    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;
    // The width of the current font: condensed wins over expanded.
    int Colunas() const;

    // --- operations ------------------------------------------------------------------------------

    void Ativar();
    void Desativar();

    // Prints the buffer and AString (8-bit ANSI text with tags), Copias times. The buffer is emptied
    // only once the device has taken the first copy: a refused or failed print keeps it for a retry.
    void Imprimir(const QByteArray& AString, bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    // Text as the program writes it (converted to ANSI first; characters ANSI lacks become "?").
    void Imprimir(const QString& AString, bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    // A literal in the source is UTF-8 text.
    void Imprimir(const char* AString, bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1)
    {
        Imprimir(QString::fromUtf8(AString), PulaLinha, DecodificarTags, CodificarPagina, Copias);
    }
    void ImprimirLinha(const QByteArray& AString) { Imprimir(AString, true, true, true, 1); }
    void ImprimirLinha(const QString& AString) { Imprimir(AString, true, true, true, 1); }
    void ImprimirLinha(const char* AString) { Imprimir(AString, true, true, true, 1); }
    // Prints what the buffer holds, then sends ACmd as it stands (no code page, no tags).
    void ImprimirCmd(const QByteArray& AString);

    void Zerar();
    void Inicializar();
    void Reset();
    void PularLinhas(int NumLinhas = 0);  // 0 = LinhasEntreCupons
    void CortarPapel(bool Parcial = false);
    void AbrirGaveta(int NumGaveta = 1);

    void RetornarTags(QStringList& AStringList, bool IncluiAjuda = true) const;
    // Prints the list of tags with their help, condensed, followed by a cut.
    void ImprimirTags();

    void GravarLog(const QByteArray& AString, bool Traduz = false, bool AdicionaTempo = true);

    // Tag text that sets the page-mode region; goes after "<mp>".
    QByteArray ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura) const;
    int CalcularAlturaTexto(int ALinhas) const;
    int CalcularLinhasAltura(int AAltura) const;
    static int CalcularAlturaQRCodeAlfaNumM(const QByteArray& QRCodeData);

    void ImprimirImagemStream(const QByteArray& ABMPStream);
    void ImprimirImagemArquivo(const QString& ArquivoBMP);
    void ImprimirImagemRasterStr(const QByteArray& ARasterStr, int AWidth, int AHeight);
    void ImprimirLogo(int AKC1 = -1, int AKC2 = -1, int AFatorX = -1, int AFatorY = -1);
    void GravarLogoStream(const QByteArray& ABMPStream, int AKC1 = -1, int AKC2 = -1);
    void GravarLogoArquivo(const QString& ArquivoBMP, int AKC1 = -1, int AKC2 = -1);
    void ApagarLogo(int AKC1 = -1, int AKC2 = -1);

    TVOZaPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    QString LerInfoImpressora();
    // One request and its reply, straight on the device (no initialise prefix, no ControlePorta).
    QByteArray TxRx(const QByteArray& ACmd, quint8 BytesToRead = 1, int ATimeOut = 500,
                    bool WaitForTerminator = false);

    // Every transmission goes through here: opens the port when needed, puts the initialise
    // command in front of the first one, and closes the port after it with ControlePorta.
    void EnviarStringDevice(const QByteArray& AString);

    // Converts ANSI text to the printer's code page; pcNone strips the accents instead.
    QByteArray CodificarPaginaDeCodigo(const QByteArray& AString) const;

    // --- text helpers ----------------------------------------------------------------------------

    // The program's ANSI code page (Windows-1252) to and from Unicode; characters it lacks become "?".
    // They forward to the platform's codec (TextoAnsi.h), which code without a printer calls.
    static QByteArray TextoParaAnsi(const QString& ATexto);
    static QString AnsiParaTexto(const QByteArray& AAnsi);
    // ANSI text in another code page (437, 850, 852, 860, 65001 = UTF-8, 1252, 28591 = Latin-1).
    static QByteArray ConverterPaginaCodigo(const QByteArray& AAnsi, int APaginaCodigo);
    // Accented letters of ANSI text replaced by their base letters; nothing else changes.
    static QByteArray RemoverAcentos(const QByteArray& AAnsi);

protected:
    // The dialect object of a model; ppTexto and unknown ordinals get the text base.
    virtual std::unique_ptr<TVOZaPosPrinterClass> CriarDialeto(TVOZaPosPrinterModelo AModelo);

private:
    void registrarTags();
    void doTraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida);
    void doTraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco, QByteArray& BlocoTraduzido);
    QByteArray traduzirTagPlana(const QByteArray& ATag);
    QByteArray traduzirBloco(const QByteArray& ATag, const QByteArray& AConteudo);
    QByteArray traduzirTagImagem(const QByteArray& AConteudo);
    QByteArray corte(bool parcial);
    void removerEstilos();
    void bufferMudou();
    void ativarPorta();
    void desativarPorta();
    QByteArray linhaAtivacao(const char* titulo) const;

    TVOZaDevice* m_device = nullptr;  // child object, freed with the printer
    std::unique_ptr<TVOZaPosPrinterClass> m_posPrinter;
    // The maker's USB library of a "USB" or "DLL" port, bound at activation.
    std::unique_ptr<TVOZaPosPrinterHook> m_hook;
    TVOZaTagProcessor m_tags;
    TVOZaPosBuffer m_buffer;
    TVOZaPosPrinterModelo m_modelo = TVOZaPosPrinterModelo::ppTexto;
    bool m_ativo = false;
    bool m_inicializada = false;
    bool m_modoPagina = false;
};
