#include "ui/TComponent.h"

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (owner) owner->FComponents.emplace_back(this);
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) FComponents.pop_back();
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (const auto& c : FComponents)
    if (c->FName == name) return c.get();
  return nullptr;
}
