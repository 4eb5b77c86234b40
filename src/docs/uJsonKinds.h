#pragma once
// The document kinds of the window's document panel: their dialog filters, default
// extensions and factory presets.
#include <memory>
#include <string>
#include <variant>

#include "docs/uCalJson.h"
#include "docs/uChemJson.h"
#include "docs/uDefaultsJson.h"
#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"

// In the order of the kind selector's items.
enum TJsonKind { jkSess, jkPat, jkChem, jkDef, jkCal, jkDist };

// Item index of the selector to kind: 0..5 in order, anything else (no item, typed text)
// the calibration kind.
TJsonKind JsonKindOfIndex(int itemIndex);

// Dialog filter and default extension of a kind. The pattern kind uses
// "Pattern (*.wqpat)|*.wqpat|All files (*.*)|*.*" and ".wqpat" like the pattern seed file.
void SetupFilterForKind(TJsonKind kind, std::string& filter, std::string& ext);

// A document of the kind's factory preset; empty (monostate) for the dist kind, which
// has no document class.
using TKindDocument = std::variant<std::monostate, std::unique_ptr<TSimRoot>, std::unique_ptr<TPatternRoot>,
                                   std::unique_ptr<TChemRoot>, std::unique_ptr<TDefaultsRoot>,
                                   std::unique_ptr<TCalRoot>>;
TKindDocument CreateDefaultObjectForKind(TJsonKind kind);
// Writes the document with TJsonBase::SaveToFile; an empty one raises "SaveToFile: object is nil."
void SaveKindDocument(const std::string& fileName, const TKindDocument& doc);

// fileName with ext appended when its name part has no extension ("run1" -> "run1.wqdef",
// "a.txt" stays); unchanged when ext is empty.
std::string WithDefaultExt(const std::string& fileName, const std::string& ext);
