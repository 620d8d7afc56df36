#include "ui/TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (owner) owner->FComponents.emplace_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  // Deleted other than by its owner (a constructor that threw, say): the owner lets it go.
  if (FOwner) {
    auto& siblings = FOwner->FComponents;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    if (it != siblings.end()) {
      it->release();
      siblings.erase(it);
    }
  }
}

void TComponent::DestroyComponents() {
  // Taken out first, so that each one finds itself no longer listed as it goes.
  std::vector<std::unique_ptr<TComponent>> owned = std::move(FComponents);
  FComponents.clear();
  while (!owned.empty()) owned.pop_back();
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (const auto& c : FComponents)
    if (c->FName == name) return c.get();
  return nullptr;
}
