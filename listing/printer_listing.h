// The printer listing: a whole card file, fifty cards to a page.
#ifndef VIMO_LISTING_PRINTER_LISTING_H_
#define VIMO_LISTING_PRINTER_LISTING_H_

namespace vimo {

// Tests the printer with one blank and prints CardFile when it takes it.
// While it does not, a red dialog offers P (test again) and F (give up).
// A printer that fails later, during the listing, ends the run (error 160).
void CheckPrinter();

// Prints the heading, the labels and every card of CardFile, behind the
// test blank; a form feed and "Side N" after every fifty cards.
void ListToPrinter();

}  // namespace vimo

#endif  // VIMO_LISTING_PRINTER_LISTING_H_
