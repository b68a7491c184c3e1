#pragma once
// The state file of a driver that keeps a printer's memory itself (the non-fiscal emulator, and the
// drivers whose printers forget between documents): an INI file read and written as the Windows
// profile functions do. Sections and keys are matched without regard to case; an absent key, or a
// number or date that cannot be read, gives the caller's default; a key written again keeps its
// place, a new one goes at the end of its section; what the driver does not touch stays as the user
// left it (comments and blank lines aside, which the file does not keep). The bytes are
// Windows-1252 both ways.
//
// The store is held in memory: a driver operation changes keys there and ends with one Gravar(),
// one write of the whole file into a temporary file beside it, synced and renamed over the old one,
// so a crash leaves the old state or the new one, never half of each. A failed write raises and puts
// the memory back to what the file holds.
//
// Numbers and dates are written in the Brazilian form ("12,5", "20/12/2026") whatever the
// machine's locale; reading accepts a decimal point too, so an edited file stays readable.
#include <Decimal.h>
#include <vovIni.h>

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// Where the whole text of a state file goes: the disk through plat::GravarAtomicamente, or a test's
// writer that fails on cue or counts the writes. 0 on success, else an errno.
class IVOZaECFGravadorArquivo {
public:
    virtual ~IVOZaECFGravadorArquivo() = default;
    virtual int gravar(const QString& Arquivo, const QByteArray& Dados) = 0;
};

class TVOZaECFArquivoIni {
public:
    explicit TVOZaECFArquivoIni(const QString& Arquivo);

    QString Arquivo() const { return fsArquivo; }
    // Whether the file was there when it was last loaded or written.
    bool Existe() const { return fsExiste; }

    // Reads the file; a missing file gives an empty store. A file that exists but cannot be read
    // raises EVOZaECFErro "Erro ao ler o arquivo: " + path + " (" + reason + ")".
    void Carregar();
    // The store as the file's new content (see above). A failure raises EVOZaECFErro "Erro ao gravar
    // o arquivo: " + path + " (" + reason + ")" and reloads the memory from the file.
    void Gravar();

    bool SectionExists(const QString& Secao) const { return fsIni.SectionExists(Secao); }
    bool ValueExists(const QString& Secao, const QString& Chave) const { return fsIni.ValueExists(Secao, Chave); }
    QString ReadString(const QString& Secao, const QString& Chave, const QString& Padrao) const;
    int ReadInteger(const QString& Secao, const QString& Chave, int Padrao) const;
    // An integer, non-zero meaning true.
    bool ReadBool(const QString& Secao, const QString& Chave, bool Padrao) const;
    // "12,5" or "12.5"; the default when absent or not a number (a text with both separators too).
    plat::Decimal ReadDecimal(const QString& Secao, const QString& Chave, const plat::Decimal& Padrao) const;
    // "dd/mm/yyyy"; the default when absent or not a date.
    QDate ReadDate(const QString& Secao, const QString& Chave, const QDate& Padrao) const;

    void WriteString(const QString& Secao, const QString& Chave, const QString& Valor);
    void WriteInteger(const QString& Secao, const QString& Chave, int Valor);
    // "1" or "0".
    void WriteBool(const QString& Secao, const QString& Chave, bool Valor);
    // The general decimal form: no thousands separator, a comma, no trailing zeros ("0", "12,5").
    void WriteDecimal(const QString& Secao, const QString& Chave, const plat::Decimal& Valor);
    void WriteDate(const QString& Secao, const QString& Chave, const QDate& Valor);
    void DeleteKey(const QString& Secao, const QString& Chave) { fsIni.DeleteKey(Secao, Chave); }
    void EraseSection(const QString& Secao) { fsIni.EraseSection(Secao); }

    // The text a number is written as, and back (nullopt when it is no number).
    static QString TextoDecimal(const plat::Decimal& Valor);
    static std::optional<plat::Decimal> LerDecimal(const QString& Texto);

    // Installs the writer of every store (not owned); nullptr puts the disk back. Returns the
    // previous one (nullptr for the disk).
    static IVOZaECFGravadorArquivo* DefinirGravador(IVOZaECFGravadorArquivo* Gravador);

private:
    QString fsArquivo;
    bool fsExiste = false;
    TMemIniFile fsIni;
};
