// Placeholder until the main screen lands.
export function MainScreen({ active }: { active: boolean }) {
  return <div data-testid="main-screen" data-active={active ? "true" : "false"} style={{ flex: 1 }} />;
}
