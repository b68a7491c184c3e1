#pragma once
// A printer maker's closed library, as every driver that calls one opens it: the maker's file name
// with ".so" for ".dll", in the driver's PathDLL folder or else the program folder, always by an
// absolute path (a bare name would go through the system's search and could open any library of
// that name). Before it is opened the file and its folder are checked: a library anyone but its
// owner could have replaced runs with the program's rights and sees every receipt, so a file or
// folder writable by group or others, or owned by another user than root or the program's, is
// refused. The resolved path is logged.
//
// The entry points are `extern "C"` functions taking zero-terminated single-byte texts and
// returning `int` (0 = success); each is bound by its name and stays bound while the library is
// loaded.
#include <BibliotecaDinamica.h>

#include <QString>
#include <QTemporaryDir>

#include <functional>

class TVOZaECFClass;

class TVOZaECFBibliotecaFabricante {
public:
    // ANomeArquivo: the maker's file name as the drivers know it ("InterfaceEpson.dll"). ADriver
    // gives PathDLL and the log. AInicioErroCarga begins the loading error's text (each maker's
    // driver has always written its own).
    TVOZaECFBibliotecaFabricante(TVOZaECFClass* ADriver, const QString& ANomeArquivo,
                                 const QString& AInicioErroCarga = QStringLiteral("Erro ao carregar a função:"));

    const QString& NomeArquivo() const { return m_nomeArquivo; }

    // The file this system opens: the maker's name with ".so" for ".dll", in APathDLL (a relative
    // folder is taken from the program folder; Windows separators are read as "/"), or in the
    // program folder when APathDLL is empty.
    static QString CaminhoBiblioteca(const QString& APathDLL, const QString& ANomeArquivo);
    // Empty when the file may be opened; else the path (file or folder) that is unsafe. The file is
    // followed through its links, and what is checked is what would be opened.
    static QString CaminhoInseguro(const QString& ACaminho);

    // The entry point ANome, loading the library first when it is not loaded. A missing library
    // or entry point raises EVOZaECFErro "Erro ao carregar a função:" (or the driver's own
    // beginning) + ANome + " de: " + the maker's file name; an unsafe file "Biblioteca recusada (permissões inseguras): " + path.
    void* Funcao(const char* ANome);
    template <class F>
    void Vincular(F& AFuncao, const char* ANome)
    {
        if (!AFuncao)
            AFuncao = reinterpret_cast<F>(Funcao(ANome));
    }

    bool Carregada() const { return m_biblioteca.Carregada(); }
    // The path the library was loaded from; empty when not loaded.
    const QString& Arquivo() const { return m_biblioteca.Arquivo(); }
    // Unloads it: every function bound from it is invalid afterwards.
    void Liberar() { m_biblioteca.Liberar(); }

    // AOperacao, then ADevolve (the library let go, the printer given back as it was) whatever
    // happened. When AOperacao failed, a failure of ADevolve is only logged: the operation's error is
    // the one the caller needs.
    void Executa(const std::function<void()>& AOperacao, const std::function<void()>& ADevolve);

    // AOrigem (a file the library made) copied over ADestino, replaced at once, never left half
    // written. The error names ANomeMostrado as the destination (ADestino when empty).
    static void Copia(const QString& AOrigem, const QString& ADestino, const QString& ANomeMostrado = QString());

private:
    void Carregar(const char* ANome);

    TVOZaECFClass* m_driver;
    QString m_nomeArquivo;
    QString m_inicioErroCarga;
    plat::BibliotecaDinamica m_biblioteca;
};

// The folder a maker's library works in, made for one operation (only its owner may enter it) and
// removed with everything in it. APrefixo begins its name in the temporary folder ("VOZaEpson").
class TVOZaECFPastaPrivada {
public:
    explicit TVOZaECFPastaPrivada(const QString& APrefixo);
    QString caminho() const { return m_pasta.path(); }
    QString arquivo(const QString& ANome) const { return m_pasta.path() + QLatin1Char('/') + ANome; }

private:
    QTemporaryDir m_pasta;
};
