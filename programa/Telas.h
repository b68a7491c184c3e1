#pragma once
// The one place where the program installs what the libraries below reach through an interface,
// because they cannot build on it: the screens a lower screen opens (the delivery desk, the advance
// payments and the closing from the table map; the receivables, budgets, returns, fiscal lists and
// the fiscal-printer menu from the PDV; the fiscal-printer menu and the other utilities of the table
// map; the customer register from the counter; the supplier NF-e import from the stock movement),
// the fiscal route and the MF-e card payment behind the closing, the fiscal-printer receipt's
// cancellation behind the list of fiscal sales, the card-data and certificate dialogs of the fiscal
// layers, the justification dialog of a sale's cancellation, and the shell's services that a library
// without widgets prints or waits through (the report printing, the busy cursor, the main window's
// POS printer). Nothing else in the tree installs any of them.
#include <memory>

class TfrmMenu;

namespace programa {

// What InstalarTelas installed; its end puts back what each interface held before.
class TTelasInstaladas {
public:
    explicit TTelasInstaladas(TfrmMenu* menu);
    ~TTelasInstaladas();
    TTelasInstaladas(const TTelasInstaladas&) = delete;
    TTelasInstaladas& operator=(const TTelasInstaladas&) = delete;

private:
    struct Telas;
    std::unique_ptr<Telas> d;
};

// Installs every screen and service above, for as long as the object lives. The main window lends
// its POS printer to the CF-e receipts (null: none, as in tests without a main window).
std::unique_ptr<TTelasInstaladas> InstalarTelas(TfrmMenu* menu);

}  // namespace programa
